#pragma once
// The expression language of rule strings: a small JavaScript-like language over the auth
// object, the data snapshots (`data`, `newData`, `root`), `now` and the `$wildcards` of the
// rule's path. Parsing checks names up front, so a rules file with an unknown variable or
// method is refused when it is loaded, not when a request happens to reach the rule.
// Evaluation is strict, as the dialect is: no coercions between kinds, and any error (a
// method on null, `+` on a boolean, a non-boolean result) makes the whole rule false.
//
// Only rules.cpp and the rules tests include this header. Parsed expressions are immutable
// and may be evaluated from many threads at once.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree/path.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {
struct RuleAuth;
}

namespace quorin::rules {

// Bounds of `.matches()`. Patterns run on a linear-time engine (no back-references, no
// look-around; a rules file that uses them is refused at load), and a subject longer than the
// bound makes the rule false rather than cost time in proportion to whatever a client wrote.
inline constexpr std::size_t kMaxPatternBytes = 1024;
inline constexpr std::size_t kMaxMatchSubjectBytes = 1 << 20;

// The length of `v` as compact JSON text (what dump() without ASCII escaping gives), counted
// without building the text.
std::size_t jsonTextSize(const Value& v);
// The length of `s` as a JSON string, its quotes and escapes included.
std::size_t jsonStringSize(const std::string& s);

// A tree as rules see it: the value at a path and whether it exists. The write check hands
// the tree before the write and the tree after it; reads hand the current tree.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual Value get(const Path& path) const = 0;
    virtual bool exists(const Path& path) const { return !get(path).is_null(); }
    // Whether the node is an object with children, and its size as compact JSON text (0 when
    // missing). A source that keeps what it read answers both without copying the node.
    virtual bool hasChildren(const Path& path) const {
        const Value v = get(path);
        return v.is_object() && !v.empty();
    }
    virtual std::size_t bytes(const Path& path) const {
        const Value v = get(path);
        return v.is_null() ? 0 : jsonTextSize(v);
    }
};

// What the variables of one evaluation stand for. `newData` is null outside writes.
struct Scope {
    const Value* auth = nullptr;              // null or the auth object {uid, token:{...}}
    const DataSource* current = nullptr;      // `data` and `root` (before the write)
    const DataSource* next = nullptr;         // `newData` (after the write); null for reads
    Path path;                                // the node the rule sits at
    std::map<std::string, std::string> vars;  // "$uid" -> "alice"
    std::int64_t now = 0;                     // ms since the epoch
    // The signed-in account, when `auth` is it: the rules read its fields in place, as
    // accountObject(*account) has them, without making that object.
    const RuleAuth* account = nullptr;
};

// The `auth` object of a signed-in account: {uid, provider, token: {sub, email,
// email_verified, maintainer}}.
Value accountObject(const RuleAuth& account);

// Which names an expression may use, known when the rules file is read.
struct Names {
    std::vector<std::string> wildcards;  // "$uid", ... of the enclosing rule path
    bool newData = false;                // only .write and .validate see newData
};

class Expr;

// A parsed expression, shared and immutable.
class Expression {
public:
    // Parses `text`; the error says where and what ("unknown variable 'usr' at 5").
    static Result<Expression> parse(std::string_view text, const Names& names);
    // A constant expression (a JSON boolean in the rules file).
    static Expression constant(bool value);

    // The rule's verdict. Evaluation errors and non-boolean results count as false;
    // `error`, when given, receives the reason for diagnostics.
    bool evaluate(const Scope& scope, std::string* error = nullptr) const;
    const std::string& text() const { return m_text; }

private:
    std::shared_ptr<const Expr> m_root;
    std::string m_text;
};

}  // namespace quorin::rules
