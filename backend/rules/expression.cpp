// Lexer, parser and evaluator of rule expressions. The grammar is the usual one of
// JavaScript expressions, restricted to what rules need:
//
//   expr    := or ('?' expr ':' expr)?
//   or      := and ('||' and)*          and := eq ('&&' eq)*
//   eq      := rel (('=='|'!='|'==='|'!==') rel)*
//   rel     := add (('<'|'<='|'>'|'>=') add)*
//   add     := mul (('+'|'-') mul)*     mul := unary (('*'|'/'|'%') unary)*
//   unary   := ('!'|'-') unary | postfix
//   postfix := primary ('.' name | '.' name '(' args ')' | '[' expr ']')*
//   primary := number | string | regex | true | false | null | name | '(' expr ')' | '[' args ']'

#include <re2/re2.h>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "rules/expression_internal.h"
#include "rules/rules.h"

namespace quorin::rules {
namespace {

// Bounds the parser's recursion, so that a long run of brackets or prefix operators ends in a
// syntax error and not in an exhausted stack.
constexpr int kMaxNesting = 64;
// What one compiled pattern may hold of its program and its matching caches.
constexpr std::int64_t kRegexMemory = 1 << 20;

// ---- runtime values ---------------------------------------------------------------------

struct Snap {
    // A snapshot is a place, not a copy: nothing is read until callSnapshot() asks the source. The
    // source is not owned, and it decides which state is seen, the current one for data and root
    // or the next one for newData.
    const DataSource* source = nullptr;
    Path path;
};

// Shared, so that copying the value, as Literal::eval() does on each evaluation, copies a pointer
// and not the compiled pattern.
struct RegexValue {
    std::shared_ptr<const re2::RE2> re;
};

// Values that an evaluation reads in place instead of copying: a string or a JSON value that
// outlives the evaluation (in the scope, in the expression's literals, or inside either), and
// the signed-in account (`auth`, or its `token` when `token`), whose members are its fields.
struct StrRef {
    std::string_view s;
};
struct ObjRef {
    const Value* v;
};
struct AuthRef {
    const RuleAuth* account;
    bool token;
};

// Declared ahead because a list of these values is itself one of the alternatives in RV's variant.
struct RV;
using RVList = std::vector<RV>;

// The result of evaluating any node. The tests below and kindName() go by the position of the
// alternative in the variant, so inserting one in the middle shifts their meaning; a new one
// belongs at the end, with its name added to kindName().
struct RV {
    // Null, bool, number, string, a snapshot, a plain object (val() of a node with children),
    // an array literal, a regular expression; then a string, a plain object and the account
    // read in place, which behave as a string and as objects.
    std::variant<std::monostate, bool, double, std::string, Snap, Value, RVList, RegexValue, StrRef,
                 ObjRef, AuthRef>
        v;

    bool isNull() const { return v.index() == 0; }
    bool isBool() const { return v.index() == 1; }
    bool isNum() const { return v.index() == 2; }
    // True for an owned string and for one read in place. Code that needs the text should go
    // through str(), which hides the difference.
    bool isStr() const { return v.index() == 3 || v.index() == 8; }
    bool isSnap() const { return v.index() == 4; }
    bool isObj() const { return v.index() == 5 || v.index() == 9 || v.index() == 10; }
    bool isArr() const { return v.index() == 6; }
    bool isRegex() const { return v.index() == 7; }

    // To be called after isStr(), since std::get throws on any other alternative. For an owned
    // string the view points into this value, which must then outlive it.
    std::string_view str() const {
        if (const auto* r = std::get_if<StrRef>(&v)) return r->s;
        return std::get<std::string>(v);
    }
};

// Any failure while a rule runs. Expression::evaluate() catches it and turns it into a refusal
// with a message.
struct EvalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The last three entries repeat earlier names, so messages do not show whether a value was copied
// or read in place.
const char* kindName(const RV& r) {
    static constexpr const char* names[] = {"null",     "boolean", "number", "string",
                                            "snapshot", "object",  "array",  "regex",
                                            "string",   "object",  "object"};
    return names[r.v.index()];
}

// `v` as a runtime value that reads it in place: `v` must outlive the evaluation.
RV borrowed(const Value& v) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return {v.get<bool>()};
    // Every JSON number becomes a double, so whole numbers beyond 2^53 may be rounded before they
    // are compared.
    if (v.is_number()) return {v.get<double>()};
    if (v.is_string()) return {StrRef{v.get_ref<const std::string&>()}};
    // What is left is an object or an array. Both travel as ObjRef, and member() refuses the
    // array.
    return {ObjRef{&v}};
}

// `v` as a runtime value of its own.
RV owned(Value&& v) {
    if (v.is_null()) return {};
    if (v.is_boolean()) return {v.get<bool>()};
    if (v.is_number()) return {v.get<double>()};
    // The text is moved out of the JSON value, which is why this takes an rvalue.
    if (v.is_string()) return {std::move(v.get_ref<std::string&>())};
    return {std::move(v)};
}

std::string numberText(double n) {
    // Whole numbers are written without a point, so "a" + 3 gives "a3". The size limit keeps the
    // cast to long long exact and in range; larger numbers, fractions, infinities and NaN take the
    // shortest text from to_chars, for which 64 bytes are ample.
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 9.0e15) {
        return std::to_string(static_cast<long long>(n));
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// ---- syntax tree ------------------------------------------------------------------------

enum class Op {
    Not,
    Neg,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Lt,
    Le,
    Gt,
    Ge,
    Eq,
    Ne,
    And,
    Or,
};

}  // namespace

namespace {

std::size_t digits(std::uint64_t n) {
    // Starts at one because 0 is still written with a digit. For 1234 the loop runs three times
    // and gives 4.
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

}  // namespace

// A string's quoted length: the escapes dump() writes for '"', '\\' and control characters.
// Text in the tree is valid UTF-8 (bodies are checked when parsed), so other bytes are
// written as they are.
std::size_t jsonStringSize(const std::string& s) {
    // The two quotes around the text.
    std::size_t n = 2;
    for (unsigned char c : s) {
        switch (c) {
            case '"':
            case '\\':
            case '\b':
            case '\f':
            case '\n':
            case '\r':
            case '\t':
                n += 2;
                break;
            default:
                // Control characters without a short escape are written as a backslash, a "u" and
                // four hex digits, six bytes in all. The short ones were counted as two above.
                n += c < 0x20 ? 6 : 1;
        }
    }
    return n;
}

// Builds the account as JSON for the places that need it whole, such as the comparison in
// objectValue(). accountMember() answers for single members without building it, so a member added
// or renamed here must change there as well.
Value accountObject(const RuleAuth& account) {
    return Value{{"uid", account.uid},
                 {"provider", "password"},
                 {"token",
                  {{"sub", account.uid},
                   {"email", account.email},
                   {"email_verified", account.emailVerified},
                   {"maintainer", account.maintainer}}}};
}

// Counts the bytes of the compact text without producing it. For {"a":[1,true]} the array is 2
// brackets, 1 comma, 1 and 4, so 8; the object adds 2 braces, 3 for the quoted key and 1 for the
// colon, giving 14.
std::size_t jsonTextSize(const Value& v) {
    switch (v.type()) {
        case Value::value_t::object: {
            // The empty case is apart because size() is unsigned and 0 - 1 would wrap to a huge
            // number.
            std::size_t n = 2 + (v.empty() ? 0 : v.size() - 1);  // braces and commas
            for (const auto& [key, child] : v.items())
                n += jsonStringSize(key) + 1 + jsonTextSize(child);
            return n;
        }
        case Value::value_t::array: {
            std::size_t n = 2 + (v.empty() ? 0 : v.size() - 1);
            for (const auto& child : v) n += jsonTextSize(child);
            return n;
        }
        case Value::value_t::string:
            return jsonStringSize(v.get_ref<const std::string&>());
        case Value::value_t::boolean:
            return v.get<bool>() ? 4 : 5;
        case Value::value_t::number_unsigned:
            return digits(v.get<std::uint64_t>());
        case Value::value_t::number_integer: {
            const std::int64_t i = v.get<std::int64_t>();
            // Negated as an unsigned number, because the lowest 64-bit integer has no positive
            // counterpart and negating it as signed would overflow. The added 1 is the minus sign.
            return i < 0 ? 1 + digits(0 - static_cast<std::uint64_t>(i))
                         : digits(static_cast<std::uint64_t>(i));
        }
        case Value::value_t::number_float:
            return v.dump().size();  // the shortest text that reads back, as dump() writes it
        default:
            return 4;  // null (and the binary kind, which the tree never holds)
    }
}

// A node of the parsed rule. eval() is const and the nodes keep no state between calls: all that
// varies comes in through the scope, and failures leave as EvalError.
class Expr {
public:
    virtual ~Expr() = default;
    virtual RV eval(const Scope& scope) const = 0;
};

namespace {

using ExprPtr = std::shared_ptr<const Expr>;

class Literal : public Expr {
public:
    explicit Literal(RV v) : m_v(std::move(v)) {}
    RV eval(const Scope&) const override {
        // A string is handed out as a view of this node, which lives as long as the expression
        // does. Other kinds are copied, and a regular expression's copy shares its pattern.
        if (m_v.isStr()) return {StrRef{m_v.str()}};
        return m_v;
    }

private:
    RV m_v;
};

class Variable : public Expr {
public:
    explicit Variable(std::string name) : m_name(std::move(name)) {}
    RV eval(const Scope& s) const override {
        // Names are matched at each evaluation; the parser has already refused those that the rule
        // may not use.
        if (m_name == "auth") {
            // The typed account wins over the JSON form when both are set. With neither, auth is
            // null, which is how a rule sees a caller who is not signed in.
            if (s.account) return {AuthRef{s.account, false}};
            return s.auth ? borrowed(*s.auth) : RV{};
        }
        if (m_name == "now") return {static_cast<double>(s.now)};
        // root and data read the same source and differ only in where they start.
        if (m_name == "root") return {Snap{s.current, Path{}}};
        if (m_name == "data") return {Snap{s.current, s.path}};
        if (m_name == "newData") {
            if (!s.next) throw EvalError("newData is not available here");
            return {Snap{s.next, s.path}};
        }
        // What remains are the wildcards, looked up with their "$" and read in place from the
        // scope.
        auto it = s.vars.find(m_name);
        if (it == s.vars.end()) throw EvalError("unbound variable " + m_name);
        return {StrRef{it->second}};
    }

private:
    std::string m_name;
};

class ArrayLiteral : public Expr {
public:
    explicit ArrayLiteral(std::vector<ExprPtr> items) : m_items(std::move(items)) {}
    RV eval(const Scope& s) const override {
        RVList out;
        // The items are evaluated in their written order, and one that fails fails the whole
        // array. hasChildren() is the consumer of the result; comparing or adding arrays is an
        // error.
        for (const auto& e : m_items) out.push_back(e->eval(s));
        return {std::move(out)};
    }

private:
    std::vector<ExprPtr> m_items;
};

// A member of the account as the object {uid, provider, token: {sub, email, email_verified,
// maintainer}} has it (see accountObject), read from the account's fields.
RV accountMember(const AuthRef& a, const std::string& name) {
    const RuleAuth& r = *a.account;
    if (!a.token) {
        if (name == "uid") return {StrRef{r.uid}};
        if (name == "provider") return {StrRef{"password"}};
        if (name == "token") return {AuthRef{a.account, true}};
        // An unknown member is null and not an error, the same answer that a plain object gives.
        return {};
    }
    if (name == "sub") return {StrRef{r.uid}};
    if (name == "email") return {StrRef{r.email}};
    if (name == "email_verified") return {r.emailVerified};
    if (name == "maintainer") return {r.maintainer};
    return {};
}

// The member `name` of `obj`. A member of a value read in place is read in place too; one of
// a value of its own is moved out of it.
RV member(RV&& obj, const std::string& name) {
    if (obj.isStr() && name == "length") {
        // Length in code points, as the dialect's strings count.
        double n = 0;
        // Counts the bytes that are not UTF-8 continuation bytes, which have 10 as their top bits.
        // A two-byte letter such as C3 A9 counts once, for the C3.
        for (unsigned char c : obj.str()) n += (c & 0xC0) != 0x80;
        return {n};
    }
    if (auto* a = std::get_if<AuthRef>(&obj.v)) return accountMember(*a, name);
    if (auto* r = std::get_if<ObjRef>(&obj.v)) {
        if (!r->v->is_object()) throw EvalError("no member " + name + " on a " + kindName(obj));
        auto it = r->v->find(name);
        // A missing member is null, so a rule can test for it with == null.
        return it == r->v->end() ? RV{} : borrowed(*it);
    }
    if (auto* v = std::get_if<Value>(&obj.v)) {
        if (!v->is_object()) throw EvalError("no member " + name + " on a " + kindName(obj));
        auto it = v->find(name);
        // The object is a temporary result that nobody else holds, so taking the member out of it
        // is not seen elsewhere.
        return it == v->end() ? RV{} : owned(std::move(*it));
    }
    // Null ends here too: auth.uid fails the rule when auth is null, unless the rule tests auth
    // first. Snapshots have methods but no members, so data.name fails as well and has to be
    // written with child() and val().
    throw EvalError(std::string("no member '") + name + "' on " + kindName(obj));
}

class Member : public Expr {
public:
    Member(ExprPtr obj, std::string name) : m_obj(std::move(obj)), m_name(std::move(name)) {}
    RV eval(const Scope& s) const override { return member(m_obj->eval(s), m_name); }

private:
    ExprPtr m_obj;
    std::string m_name;
};

class IndexAccess : public Expr {
public:
    IndexAccess(ExprPtr obj, ExprPtr index) : m_obj(std::move(obj)), m_index(std::move(index)) {}
    RV eval(const Scope& s) const override {
        // The index is evaluated before the object. It must be a string, so a["b"] means the same
        // as a.b, while a number is refused and not converted.
        RV key = m_index->eval(s);
        if (!key.isStr()) throw EvalError("an index must be a string");
        return member(m_obj->eval(s), std::string(key.str()));
    }

private:
    ExprPtr m_obj;
    ExprPtr m_index;
};

// Strict on purpose of the rules' typing: no number or null is turned into text here. The view is
// good for as long as the value passed in.
std::string_view asString(const RV& r, const char* what) {
    if (!r.isStr()) throw EvalError(std::string(what) + " needs a string, not a " + kindName(r));
    return r.str();
}

Path childPath(const Snap& snap, std::string_view rel) {
    Path p = snap.path;
    // The argument may name several steps: from /x, "a/b" leads to /x/a/b. An empty one is
    // refused, since the result would be the snapshot itself.
    Path relative = Path::parse(rel);
    if (relative.isRoot()) throw EvalError("child() needs a non-empty path");
    for (const auto& k : relative.keys()) p = p.child(k);
    return p;
}

RV callSnapshot(const Snap& snap, const std::string& name, const RVList& args) {
    // Each method checks its count before it touches the arguments, so args[0] exists where it is
    // read. Counts are known at parse time but are tested here, when the rule runs.
    auto arity = [&](std::size_t n) {
        if (args.size() != n)
            throw EvalError(name + "() takes " + std::to_string(n) + " arguments");
    };
    if (name == "val") {
        arity(0);
        // Fetches the node's whole value. exists(), hasChild() and bytes() ask the source directly
        // and do not need it.
        return owned(snap.source->get(snap.path));
    }
    if (name == "exists") {
        arity(0);
        return {snap.source->exists(snap.path)};
    }
    if (name == "bytes") {
        // Our own: the size of the node as compact JSON text, 0 when missing, so that a rule
        // can bound a whole record, however many children it has.
        arity(0);
        return {static_cast<double>(snap.source->bytes(snap.path))};
    }
    if (name == "child") {
        arity(1);
        return {Snap{snap.source, childPath(snap, asString(args[0], "child()"))}};
    }
    if (name == "parent") {
        arity(0);
        if (snap.path.isRoot()) throw EvalError("the root has no parent");
        return {Snap{snap.source, snap.path.parent()}};
    }
    if (name == "hasChild") {
        arity(1);
        return {snap.source->exists(childPath(snap, asString(args[0], "hasChild()")))};
    }
    if (name == "hasChildren") {
        // Without arguments it asks whether there is any child at all. With an array each named
        // child must exist, and the first missing one settles the answer; an empty array names
        // nothing that could be missing and gives true.
        if (args.empty()) return {snap.source->hasChildren(snap.path)};
        arity(1);
        if (!args[0].isArr()) throw EvalError("hasChildren() takes an array of names");
        for (const auto& a : std::get<RVList>(args[0].v)) {
            if (!snap.source->exists(childPath(snap, asString(a, "hasChildren()")))) return {false};
        }
        return {true};
    }
    if (name == "isNumber" || name == "isString" || name == "isBoolean") {
        arity(0);
        // A missing node reads as null, so all three type tests are false for it.
        Value v = snap.source->get(snap.path);
        if (name == "isNumber") return {v.is_number()};
        if (name == "isString") return {v.is_string()};
        return {v.is_boolean()};
    }
    if (name == "getPriority") {
        // Priorities are not looked up: the answer is null for every snapshot.
        arity(0);
        return {};
    }
    throw EvalError("snapshots have no method " + name + "()");
}

RV callString(std::string_view s, const std::string& name, const RVList& args) {
    // The same guard as for snapshots: the count is tested before any argument is read.
    auto arity = [&](std::size_t n) {
        if (args.size() != n)
            throw EvalError(name + "() takes " + std::to_string(n) + " arguments");
    };
    if (name == "contains") {
        arity(1);
        return {s.find(asString(args[0], "contains()")) != std::string::npos};
    }
    if (name == "beginsWith") {
        arity(1);
        return {s.starts_with(asString(args[0], "beginsWith()"))};
    }
    if (name == "endsWith") {
        arity(1);
        return {s.ends_with(asString(args[0], "endsWith()"))};
    }
    if (name == "toLowerCase" || name == "toUpperCase") {
        arity(0);
        // Only the ASCII letters change. The bytes of other UTF-8 characters lie outside both
        // ranges and pass through whole.
        std::string out(s);
        for (auto& c : out) {
            if (name == "toLowerCase" && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (name == "toUpperCase" && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return {out};
    }
    if (name == "replace") {
        arity(2);
        const std::string_view from = asString(args[0], "replace()");
        const std::string_view to = asString(args[1], "replace()");
        // An empty search text would be found at the same position again and again, and the loop
        // below would not end.
        if (from.empty()) return {std::string(s)};
        std::string out;
        std::size_t pos = 0;
        // The search goes on behind each match in the source text and not in what was put in.
        // Replacing "X" by "XX" in "aXbX" therefore gives "aXXbXX" and stops.
        for (std::size_t hit; (hit = s.find(from, pos)) != std::string::npos;
             pos = hit + from.size()) {
            out.append(s.substr(pos, hit - pos)).append(to);
        }
        out.append(s.substr(pos));
        return {out};
    }
    if (name == "matches") {
        arity(1);
        if (!args[0].isRegex()) throw EvalError("matches() takes a regular expression");
        // Matching time grows with the subject's length, so the length is bounded before the
        // pattern runs.
        if (s.size() > kMaxMatchSubjectBytes)
            throw EvalError("matches() on a string longer than " +
                            std::to_string(kMaxMatchSubjectBytes) + " bytes");
        // The pattern may match anywhere in the string; a rule that means the whole of it has to
        // anchor with ^ and $. The subject is passed as a pointer and a length, without a copy.
        return {re2::RE2::PartialMatch(re2::StringPiece(s.data(), s.size()),
                                       *std::get<RegexValue>(args[0].v).re)};
    }
    throw EvalError("strings have no method " + name + "()");
}

class Call : public Expr {
public:
    Call(ExprPtr obj, std::string name, std::vector<ExprPtr> args)
        : m_obj(std::move(obj)), m_name(std::move(name)), m_args(std::move(args)) {}
    RV eval(const Scope& s) const override {
        // Kept in a local because callString() works on a view that may point into it. All
        // arguments are evaluated before the method is chosen, so an argument that fails does so
        // whatever the receiver is.
        RV obj = m_obj->eval(s);
        RVList args;
        for (const auto& a : m_args) args.push_back(a->eval(s));
        if (obj.isSnap()) return callSnapshot(std::get<Snap>(obj.v), m_name, args);
        if (obj.isStr()) return callString(obj.str(), m_name, args);
        throw EvalError(std::string("cannot call ") + m_name + "() on " + kindName(obj));
    }

private:
    ExprPtr m_obj;
    std::string m_name;
    std::vector<ExprPtr> m_args;
};

// There is no truthiness: a null, a number or a string where a boolean belongs is an error, which
// refuses the request and does not guess a meaning.
bool asBool(const RV& r, const char* what) {
    if (!r.isBool()) throw EvalError(std::string(what) + " needs a boolean, not a " + kindName(r));
    return std::get<bool>(r.v);
}

// A plain object's JSON value; `keep` holds it when it has to be made.
const Value& objectValue(const RV& r, Value& keep) {
    // Returns a reference into the tree's value, into `r` or into `keep`, so both arguments must
    // outlive its use. `keep` stays untouched unless the value is the account.
    if (const auto* o = std::get_if<ObjRef>(&r.v)) return *o->v;
    if (const auto* a = std::get_if<AuthRef>(&r.v)) {
        keep = accountObject(*a->account);
        // The token is copied into a temporary first, since it is a part of `keep` and would be
        // destroyed while `keep` is being assigned.
        if (a->token) keep = Value(keep["token"]);
        return keep;
    }
    return std::get<Value>(r.v);
}

bool strictEqual(const RV& a, const RV& b) {
    if (a.isSnap() || b.isSnap()) throw EvalError("snapshots cannot be compared; use val()");
    // Strings and objects are compared before the index test, because an owned and an in-place
    // value of the same kind have different indexes and would otherwise come out as unequal.
    if (a.isStr() && b.isStr()) return a.str() == b.str();
    if (a.isObj() && b.isObj()) {
        Value x, y;
        return objectValue(a, x) == objectValue(b, y);
    }
    // Different kinds are unequal and not an error, and nothing is converted: 1 == "1" is false,
    // and x == null can be asked of a value of another kind.
    if (a.v.index() != b.v.index()) return false;
    if (a.isNull()) return true;
    if (a.isBool()) return std::get<bool>(a.v) == std::get<bool>(b.v);
    if (a.isNum()) return std::get<double>(a.v) == std::get<double>(b.v);
    // Two arrays or two regular expressions get this far and have no equality here.
    throw EvalError(std::string("cannot compare a ") + kindName(a));
}

class Unary : public Expr {
public:
    Unary(Op op, ExprPtr e) : m_op(op), m_e(std::move(e)) {}
    RV eval(const Scope& s) const override {
        RV v = m_e->eval(s);
        // With two prefix operators, whatever is not Not is the minus sign.
        if (m_op == Op::Not) return {!asBool(v, "!")};
        if (!v.isNum())
            throw EvalError(std::string("unary - needs a number, not a ") + kindName(v));
        return {-std::get<double>(v.v)};
    }

private:
    Op m_op;
    ExprPtr m_e;
};

class Binary : public Expr {
public:
    Binary(Op op, ExprPtr l, ExprPtr r) : m_op(op), m_l(std::move(l)), m_r(std::move(r)) {}
    RV eval(const Scope& s) const override {
        // && and || are handled before both sides are evaluated, so the right side runs only when
        // it decides. In auth != null && auth.uid == $uid, a null auth makes the left side false,
        // and the member access that would fail does not run.
        if (m_op == Op::And) {
            if (!asBool(m_l->eval(s), "&&")) return {false};
            return {asBool(m_r->eval(s), "&&")};
        }
        if (m_op == Op::Or) {
            if (asBool(m_l->eval(s), "||")) return {true};
            return {asBool(m_r->eval(s), "||")};
        }
        // All other operators need both values, so an error on either side fails the rule.
        RV a = m_l->eval(s);
        RV b = m_r->eval(s);
        switch (m_op) {
            case Op::Eq:
                return {strictEqual(a, b)};
            case Op::Ne:
                return {!strictEqual(a, b)};
            case Op::Add:
                if (a.isNum() && b.isNum()) return {std::get<double>(a.v) + std::get<double>(b.v)};
                // Two numbers were added above, so at least one side is text and the other is
                // written out: 1 + 2 is 3, but "a" + 1 is "a1". Null and booleans are refused and
                // not spelled out.
                if ((a.isStr() || a.isNum()) && (b.isStr() || b.isNum())) {
                    auto text = [](const RV& r) {
                        return r.isStr() ? std::string(r.str()) : numberText(std::get<double>(r.v));
                    };
                    return {text(a) + text(b)};
                }
                throw EvalError(std::string("cannot add a ") + kindName(a) + " and a " +
                                kindName(b));
            case Op::Lt:
            case Op::Le:
            case Op::Gt:
            case Op::Ge: {
                int c;
                if (a.isNum() && b.isNum()) {
                    double x = std::get<double>(a.v), y = std::get<double>(b.v);
                    c = x < y ? -1 : (x > y ? 1 : 0);
                } else if (a.isStr() && b.isStr()) {
                    // Compares byte by byte, which for UTF-8 is the order of the code points, not
                    // that of any language. So "Z" comes before "a".
                    c = a.str().compare(b.str());
                } else {
                    throw EvalError(std::string("cannot order a ") + kindName(a) + " and a " +
                                    kindName(b));
                }
                switch (m_op) {
                    case Op::Lt:
                        return {c < 0};
                    case Op::Le:
                        return {c <= 0};
                    case Op::Gt:
                        return {c > 0};
                    default:
                        return {c >= 0};
                }
            }
            default:
                break;
        }
        // Equality, addition and ordering have returned or thrown by now; what is left is
        // arithmetic on two numbers.
        if (!a.isNum() || !b.isNum()) {
            throw EvalError(std::string("arithmetic needs numbers, not a ") + kindName(a) +
                            " and a " + kindName(b));
        }
        double x = std::get<double>(a.v), y = std::get<double>(b.v);
        switch (m_op) {
            case Op::Sub:
                return {x - y};
            case Op::Mul:
                return {x * y};
            case Op::Div:
                // An error and not an infinity, so that a rule cannot pass on the strength of x /
                // 0 being larger than its bound.
                if (y == 0) throw EvalError("division by zero");
                return {x / y};
            case Op::Mod:
                if (y == 0) throw EvalError("division by zero");
                // The result takes the sign of the left side: -7 % 3 gives -1.
                return {std::fmod(x, y)};
            default:
                throw EvalError("bad operator");
        }
    }

private:
    Op m_op;
    ExprPtr m_l;
    ExprPtr m_r;
};

class Ternary : public Expr {
public:
    Ternary(ExprPtr c, ExprPtr a, ExprPtr b)
        : m_c(std::move(c)), m_a(std::move(a)), m_b(std::move(b)) {}
    RV eval(const Scope& s) const override {
        // Only the chosen branch is evaluated, so a condition can keep the other from failing.
        return asBool(m_c->eval(s), "?:") ? m_a->eval(s) : m_b->eval(s);
    }

private:
    ExprPtr m_c, m_a, m_b;
};

// ---- lexer ------------------------------------------------------------------------------

enum class Tok { End, Number, String, Regex, Name, Punct };

// `text` holds the contents with quotes and escapes resolved for a string, but the escapes
// untouched for a regular expression. `pos` is the offset in the source that error messages
// report.
struct Token {
    Tok kind = Tok::End;
    std::string text;   // the name, the punctuator, the string's contents, the regex source
    std::string flags;  // regex flags
    double number = 0;
    std::size_t pos = 0;
};

// Raised by the lexer and the parser alike; Expression::parse() turns it into a status. The offset
// counts bytes from 0.
struct SyntaxError : std::runtime_error {
    SyntaxError(const std::string& what, std::size_t pos)
        : std::runtime_error(what + " at " + std::to_string(pos)) {}
};

class Lexer {
public:
    explicit Lexer(std::string_view src) : m_src(src) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            t.pos = m_i;
            // The list ends with an End token even for empty text. The parser relies on this: it
            // looks at the current token without testing for the end of the list.
            if (m_i >= m_src.size()) {
                out.push_back(t);
                return out;
            }
            char c = m_src[m_i];
            // A dot begins a number only when a digit follows, so ".5" is a number while the dot
            // in data.val() is a punctuator.
            if (isDigit(c) || (c == '.' && m_i + 1 < m_src.size() && isDigit(m_src[m_i + 1]))) {
                t.kind = Tok::Number;
                std::size_t start = m_i;
                while (m_i < m_src.size() && (isDigit(m_src[m_i]) || m_src[m_i] == '.')) ++m_i;
                auto r = std::from_chars(m_src.data() + start, m_src.data() + m_i, t.number);
                // The scan above takes digits and dots in any arrangement, and the test that
                // everything was read sorts them out: for "1.2.3" the conversion stops after 1.2
                // and the rest makes it an error.
                if (r.ec != std::errc() || r.ptr != m_src.data() + m_i)
                    throw SyntaxError("bad number", start);
            } else if (c == '"' || c == '\'') {
                t.kind = Tok::String;
                t.text = readString(c);
            } else if (isNameStart(c)) {
                t.kind = Tok::Name;
                std::size_t start = m_i;
                while (m_i < m_src.size() && isNamePart(m_src[m_i])) ++m_i;
                t.text = std::string(m_src.substr(start, m_i - start));
            } else if (c == '/' && regexAllowed(out)) {
                t.kind = Tok::Regex;
                readRegex(t);
            } else {
                t.kind = Tok::Punct;
                // The first match wins, so longer punctuators must stand before their own
                // beginnings; with "=" signs the other way round, "===" would be cut into "==" and
                // a stray character.
                static constexpr std::string_view puncts[] = {
                    "===", "!==", "==", "!=", "<=", ">=", "&&", "||", "!", "<", ">", "+",
                    "-",   "*",   "/",  "%",  "(",  ")",  "[",  "]",  ".", ",", "?", ":"};
                bool found = false;
                for (auto p : puncts) {
                    if (m_src.substr(m_i, p.size()) == p) {
                        t.text = std::string(p);
                        m_i += p.size();
                        found = true;
                        break;
                    }
                }
                if (!found) throw SyntaxError(std::string("unexpected character '") + c + "'", m_i);
                // Both spellings become one token, as == is strict here as well; the parser knows
                // only the short forms.
                if (t.text == "===") t.text = "==";
                if (t.text == "!==") t.text = "!=";
            }
            out.push_back(std::move(t));
        }
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    }
    static bool isNamePart(char c) { return isNameStart(c) || isDigit(c); }

    void skipBlanks() {
        while (m_i < m_src.size() && (m_src[m_i] == ' ' || m_src[m_i] == '\t' ||
                                      m_src[m_i] == '\n' || m_src[m_i] == '\r')) {
            ++m_i;
        }
    }

    // A "/" starts a regular expression where a value may begin, and divides after a value.
    static bool regexAllowed(const std::vector<Token>& before) {
        if (before.empty()) return true;
        const Token& t = before.back();
        if (t.kind == Tok::Number || t.kind == Tok::String || t.kind == Tok::Name ||
            t.kind == Tok::Regex) {
            return false;
        }
        // After a closing bracket a value has just ended, so (a) / 2 divides. After any other
        // punctuator, or at the start, an operand is due, as in matches(/x/).
        return t.text != ")" && t.text != "]";
    }

    std::string readString(char quote) {
        std::size_t start = m_i++;
        std::string out;
        while (m_i < m_src.size() && m_src[m_i] != quote) {
            char c = m_src[m_i++];
            if (c == '\\') {
                // A backslash as the last character leaves the loop and is reported below as an
                // unterminated string.
                if (m_i >= m_src.size()) break;
                char e = m_src[m_i++];
                switch (e) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    default:
                        // Any other escaped character stands for itself, which covers both quotes
                        // and the backslash.
                        out += e;
                        break;
                }
            } else {
                out += c;
            }
        }
        if (m_i >= m_src.size()) throw SyntaxError("unterminated string", start);
        ++m_i;
        return out;
    }

    void readRegex(Token& t) {
        std::size_t start = m_i++;
        // Set between "[" and "]", where a slash is an ordinary character: /[/]x/ has the source
        // [/]x and does not end at the second slash.
        bool inClass = false;
        while (m_i < m_src.size()) {
            char c = m_src[m_i];
            // Both characters are kept, because RE2 has to see the escape. Taking them together
            // also keeps an escaped slash from ending the pattern and an escaped bracket from
            // changing inClass.
            if (c == '\\' && m_i + 1 < m_src.size()) {
                t.text += c;
                t.text += m_src[m_i + 1];
                m_i += 2;
                continue;
            }
            if (c == '[') inClass = true;
            if (c == ']') inClass = false;
            if (c == '/' && !inClass) break;
            t.text += c;
            ++m_i;
        }
        if (m_i >= m_src.size()) throw SyntaxError("unterminated regular expression", start);
        ++m_i;
        while (m_i < m_src.size() && isNamePart(m_src[m_i])) t.flags += m_src[m_i++];
        for (char f : t.flags) {
            if (f != 'i')
                throw SyntaxError(std::string("unknown regular expression flag '") + f + "'",
                                  start);
        }
    }

    // A view of the caller's text, which must outlive the lexer. The tokens own their strings and
    // do not depend on it.
    std::string_view m_src;
    std::size_t m_i = 0;
};

// ---- parser -----------------------------------------------------------------------------

class Parser {
public:
    Parser(std::vector<Token> tokens, const Names& names)
        : m_t(std::move(tokens)), m_names(names) {}

    ExprPtr parseAll() {
        ExprPtr e = expr();
        // expr() stops at the first token that it cannot use, so anything left over, as in "1 2",
        // is an error and not ignored.
        if (peek().kind != Tok::End)
            throw SyntaxError("unexpected '" + peek().text + "'", peek().pos);
        return e;
    }

private:
    // The index stays within the list because End is not consumed: accept() moves on for
    // punctuators only, and the other steps forward follow a check of the token's kind.
    const Token& peek() const { return m_t[m_i]; }
    bool isPunct(std::string_view p) const { return peek().kind == Tok::Punct && peek().text == p; }
    // Moves past the token only when it matches, so callers can try one alternative after another.
    bool accept(std::string_view p) {
        if (!isPunct(p)) return false;
        ++m_i;
        return true;
    }
    void expect(std::string_view p) {
        if (!accept(p)) {
            throw SyntaxError("expected '" + std::string(p) + "'" +
                                  (peek().kind == Tok::End ? " before the end" : ""),
                              peek().pos);
        }
    }

    // Counts one level for as long as it is in scope. expr() and unary() each take one, so a pair
    // of parentheses costs two: with a limit of 64, 31 nested pairs around a number still parse
    // and the 32nd fails. When the constructor throws, the count is not taken back, which does not
    // matter as the error ends the parse.
    struct Depth {
        explicit Depth(Parser& p) : m_p(p) {
            if (++m_p.m_depth > kMaxNesting)
                throw SyntaxError("expression nested too deep", m_p.peek().pos);
        }
        ~Depth() { --m_p.m_depth; }
        Parser& m_p;
    };

    ExprPtr expr() {
        Depth d(*this);
        ExprPtr c = binary(0);
        if (accept("?")) {
            ExprPtr a = expr();
            expect(":");
            // The last part is a full expression again, so a ? b : c ? d : e groups as a ? b : (c
            // ? d : e).
            ExprPtr b = expr();
            return std::make_shared<Ternary>(c, a, b);
        }
        return c;
    }

    // Precedence climbing over the binary operators, lowest first.
    ExprPtr binary(int level) {
        // The index in the table is the level. At level 4, 1 + 2 * 3 takes 1 as its left side and
        // asks level 5 for the right, which returns the whole product, so the sum is 7. A new
        // operator needs an entry here, a punctuator in the lexer and a case in Binary::eval().
        static const std::vector<std::vector<std::pair<std::string_view, Op>>> levels = {
            {{"||", Op::Or}},
            {{"&&", Op::And}},
            {{"==", Op::Eq}, {"!=", Op::Ne}},
            {{"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt}, {">=", Op::Ge}},
            {{"+", Op::Add}, {"-", Op::Sub}},
            {{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}},
        };
        if (level == static_cast<int>(levels.size())) return unary();
        ExprPtr left = binary(level + 1);
        for (;;) {
            bool matched = false;
            for (const auto& [text, op] : levels[level]) {
                if (accept(text)) {
                    // The right side comes from the next level and the loop then wraps the result,
                    // so equal operators group to the left: a - b - c becomes (a - b) - c.
                    left = std::make_shared<Binary>(op, left, binary(level + 1));
                    matched = true;
                    break;
                }
            }
            if (!matched) return left;
        }
    }

    ExprPtr unary() {
        Depth d(*this);
        // Calls itself, so prefixes can be stacked. They bind looser than the postfix forms and
        // tighter than the binary operators: !data.exists() negates the call, while !a == b
        // compares !a with b.
        if (accept("!")) return std::make_shared<Unary>(Op::Not, unary());
        if (accept("-")) return std::make_shared<Unary>(Op::Neg, unary());
        return postfix();
    }

    ExprPtr postfix() {
        ExprPtr e = primary();
        for (;;) {
            if (accept(".")) {
                if (peek().kind != Tok::Name)
                    throw SyntaxError("expected a name after '.'", peek().pos);
                Token name = m_t[m_i++];
                if (accept("(")) {
                    // The name is checked while parsing, so a misspelt method is reported when the
                    // rule is read. Whether the receiver has that method is known only when the
                    // rule runs.
                    checkMethod(name);
                    e = std::make_shared<Call>(e, name.text, arguments(")"));
                } else {
                    e = std::make_shared<Member>(e, name.text);
                }
            } else if (accept("[")) {
                ExprPtr index = expr();
                expect("]");
                e = std::make_shared<IndexAccess>(e, index);
            } else {
                return e;
            }
        }
    }

    // Serves calls and array literals, which differ in the closing bracket. An empty list is
    // allowed; after a comma another expression must follow, so a trailing comma is an error.
    std::vector<ExprPtr> arguments(std::string_view close) {
        std::vector<ExprPtr> args;
        if (accept(close)) return args;
        for (;;) {
            args.push_back(expr());
            if (accept(close)) return args;
            expect(",");
        }
    }

    void checkMethod(const Token& name) {
        // The names that callSnapshot() and callString() answer to, taken together. A method added
        // to either of them cannot be used until it is listed here too.
        static const std::vector<std::string_view> methods = {
            "val",        "child",    "parent",   "exists",      "hasChild",    "hasChildren",
            "bytes",      "isNumber", "isString", "isBoolean",   "getPriority", "contains",
            "beginsWith", "endsWith", "replace",  "toLowerCase", "toUpperCase", "matches"};
        for (auto m : methods) {
            if (m == name.text) return;
        }
        throw SyntaxError("unknown method '" + name.text + "'", name.pos);
    }

    ExprPtr primary() {
        // A copy, so the token's text stays at hand once the index has moved on.
        const Token t = peek();
        switch (t.kind) {
            case Tok::Number:
                ++m_i;
                return std::make_shared<Literal>(RV{t.number});
            case Tok::String:
                ++m_i;
                return std::make_shared<Literal>(RV{t.text});
            case Tok::Regex:
                ++m_i;
                return std::make_shared<Literal>(RV{compileRegex(t)});
            case Tok::Name: {
                ++m_i;
                if (t.text == "true") return std::make_shared<Literal>(RV{true});
                if (t.text == "false") return std::make_shared<Literal>(RV{false});
                if (t.text == "null") return std::make_shared<Literal>(RV{});
                // The constants are taken out first, so this sees real variable names alone.
                checkVariable(t);
                return std::make_shared<Variable>(t.text);
            }
            case Tok::Punct:
                // Parentheses leave no node behind: they only decide how the tree is grouped.
                if (accept("(")) {
                    ExprPtr e = expr();
                    expect(")");
                    return e;
                }
                if (accept("[")) return std::make_shared<ArrayLiteral>(arguments("]"));
                throw SyntaxError("unexpected '" + t.text + "'", t.pos);
            case Tok::End:
                break;
        }
        throw SyntaxError("unexpected end of expression", t.pos);
    }

    static RegexValue compileRegex(const Token& t) {
        if (t.text.size() > kMaxPatternBytes)
            throw SyntaxError(
                "regular expression longer than " + std::to_string(kMaxPatternBytes) + " bytes",
                t.pos);
        // RE2 parses what it cannot run in linear time as an error; name the two constructs
        // that rules written for a backtracking engine use, rather than its bare message.
        for (std::size_t i = 0; i + 1 < t.text.size(); ++i) {
            if (t.text[i] == '\\') {
                if (t.text[i + 1] >= '1' && t.text[i + 1] <= '9')
                    throw SyntaxError(
                        "regular expression with a back-reference, which rules cannot use", t.pos);
                // Steps over the escaped character, so that an escaped backslash followed by 1 is
                // not taken for a back-reference, nor an escaped "(" for the start of a
                // look-around.
                ++i;
            } else if (t.text.compare(i, 3, "(?=") == 0 || t.text.compare(i, 3, "(?!") == 0 ||
                       t.text.compare(i, 4, "(?<=") == 0 || t.text.compare(i, 4, "(?<!") == 0) {
                throw SyntaxError("regular expression with a look-around, which rules cannot use",
                                  t.pos);
            }
        }
        re2::RE2::Options options;
        // The error text goes into the SyntaxError below, so RE2 need not log it as well.
        options.set_log_errors(false);
        options.set_case_sensitive(t.flags.find('i') == std::string::npos);
        options.set_max_mem(kRegexMemory);
        auto re = std::make_shared<const re2::RE2>(t.text, options);
        // Patterns are compiled while the rule is parsed, so a bad one is refused then and each
        // evaluation reuses the compiled form.
        if (!re->ok()) throw SyntaxError("bad regular expression: " + re->error(), t.pos);
        return RegexValue{std::move(re)};
    }

    void checkVariable(const Token& t) {
        if (t.text == "auth" || t.text == "data" || t.text == "root" || t.text == "now") return;
        // Depends on the kind of rule being parsed, which the caller states in `names`.
        // Variable::eval() tests again, for a scope that has no next state.
        if (t.text == "newData") {
            if (m_names.newData) return;
            throw SyntaxError("newData is only available in .write and .validate", t.pos);
        }
        if (t.text.starts_with("$")) {
            // The names are compared with their "$". A wildcard from elsewhere in the rules would
            // have no value when this rule runs, so it is refused now.
            for (const auto& w : m_names.wildcards) {
                if (w == t.text) return;
            }
            throw SyntaxError("unknown wildcard '" + t.text + "' (not on this rule's path)", t.pos);
        }
        throw SyntaxError("unknown variable '" + t.text + "'", t.pos);
    }

    std::vector<Token> m_t;
    std::size_t m_i = 0;
    // A reference, so the names must outlive the parser; they are used during parsing and not kept
    // in the tree.
    const Names& m_names;
    int m_depth = 0;
};

}  // namespace

Result<Expression> Expression::parse(std::string_view text, const Names& names) {
    try {
        Parser parser(Lexer(text).run(), names);
        Expression e;
        e.m_root = parser.parseAll();
        // A copy of its own, as `text` is a view that may not outlive the expression.
        e.m_text = std::string(text);
        return e;
    } catch (const SyntaxError& err) {
        return Status::InvalidArgument(err.what());
    }
}

// Makes the same tree and text that parsing "true" or "false" would, without a parse that could
// fail.
Expression Expression::constant(bool value) {
    Expression e;
    e.m_root = std::make_shared<Literal>(RV{value});
    e.m_text = value ? "true" : "false";
    return e;
}

bool Expression::evaluate(const Scope& scope, std::string* error) const {
    try {
        RV r = m_root->eval(scope);
        // A number or a snapshot does not count as a yes: forgetting .val() or a comparison
        // refuses the request and says why.
        if (!r.isBool()) {
            if (error) *error = std::string("the rule gave a ") + kindName(r) + ", not a boolean";
            return false;
        }
        return std::get<bool>(r.v);
    } catch (const EvalError& err) {
        // A rule that fails is a rule that refuses. `error` may be null, and it is left as it was
        // when the rule simply gives false, so a caller that clears it first can tell a refusal
        // from a failure.
        if (error) *error = err.what();
        return false;
    }
}

}  // namespace quorin::rules
