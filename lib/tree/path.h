#pragma once
// Paths and keys of the JSON tree. A path is a "/"-separated list of keys; "/a/b", "a/b",
// "/a/b/" and "a/b/" name the same node, and "" or "/" names the root. Pure functions,
// callable from any thread.

#include <string>
#include <string_view>
#include <vector>

#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

inline constexpr std::size_t kMaxKeyBytes = 768;
inline constexpr std::size_t kMaxDepth = 32;
inline constexpr std::size_t kMaxStringBytes = 10 * 1024 * 1024;

class Path {
public:
    Path() = default;
    // Splits on "/" and drops empty segments; does not validate (see validate()).
    static Path parse(std::string_view text);
    explicit Path(std::vector<std::string> keys) : m_keys(std::move(keys)) {}

    const std::vector<std::string>& keys() const { return m_keys; }
    bool isRoot() const { return m_keys.empty(); }
    std::size_t depth() const { return m_keys.size(); }
    const std::string& back() const { return m_keys.back(); }
    Path parent() const;
    Path child(std::string_view key) const;  // key may hold "/" and then goes deeper
    // Goes one key deeper in place: `key` is one key as keys() holds it (a walk down another
    // path's keys), never split.
    void append(const std::string& key) { m_keys.push_back(key); }
    bool isAncestorOrSame(const Path& other) const;
    // "/a/b", or "/" for the root.
    std::string toString() const;

    friend bool operator==(const Path&, const Path&) = default;
    friend auto operator<=>(const Path&, const Path&) = default;

private:
    std::vector<std::string> m_keys;
};

// Checks every key of the path and the value to be written below it: keys non-empty, at most
// 768 bytes of UTF-8, none of . # $ / [ ] or ASCII 0-31 and 127 (".sv", ".value", ".priority"
// style keys are allowed only where the server-value form uses them); depth of path plus value
// at most 32; strings at most 10 MB. The error names the offending key or path.
Status validateKey(std::string_view key);
Status validatePath(const Path& path);
Status validateWrite(const Path& path, const Value& value);

// The dialect's key order: keys that read as 32-bit integers first, numerically (a shorter key
// first when equal, "1" before "01"), then the rest by bytes (code points).
bool keyLess(std::string_view a, std::string_view b);

// The dialect's value order for ordered queries: null, false, true, numbers ascending,
// strings by code point, objects; returns <0, 0, >0. Ties are broken by key by the caller.
int compareValues(const Value& a, const Value& b);

}  // namespace quorin
