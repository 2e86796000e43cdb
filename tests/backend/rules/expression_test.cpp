/*
 * Checks the expression language of the rules from source text to verdict. An expression is first
 * parsed against the wildcard names it may use, then evaluated over a scope that ties together the
 * caller's identity, in-memory trees, a path, wildcard values and a clock. Parse failures come
 * back as a status with a message, while evaluation failures come back as a false verdict plus an
 * error text, so the tests look at both. The remaining tests pin the limits on nesting, pattern
 * length and subject length, and the byte count of a value's JSON text.
 */
#include <gtest/gtest.h>

#include <limits>

#include "memorytree.h"
#include "rules/expression_internal.h"
#include "rules/rules.h"

namespace quorin::rules {
namespace {

using test::MemoryTree;

// The state before the write. Expected numbers in the tables depend on it: the tags object as
// compact text is {"x":1,"y":2}, 13 bytes, and the score 12 is 2 bytes.
const Value kTree = Value::parse(R"({
  "users": {"alice": {"score": 12, "name": "Alice", "admin": true, "tags": {"x": 1, "y": 2}}},
  "flag": false
})");
// The state after the write, which differs from kTree only in the score: 15 instead of 12. That is
// why `newData.val() == data.val() + 3` holds.
const Value kAfter = Value::parse(R"({
  "users": {"alice": {"score": 15, "name": "Alice", "admin": true, "tags": {"x": 1, "y": 2}}},
  "flag": false
})");
const Value kAuth =
    Value::parse(R"({"uid": "alice", "token": {"email": "a@x.org", "maintainer": false}})");

// One row of the language table. `expected` is false both for an expression that evaluates to
// false and for one that is refused with an error; the row does not tell them apart. `signedIn`
// defaults to true, so only the signed-out rows spell it out.
struct Case {
    const char* expr;
    bool expected;
    bool signedIn = true;
};

class ExpressionTest : public ::testing::Test {
protected:
    // Parses and evaluates one expression at /users/alice/score, so `data` is 12 and `newData` is
    // 15. Text that does not parse is recorded as a test failure before false is returned, so a
    // row that expects false cannot pass merely because its text was rejected.
    bool eval(const char* text, bool signedIn, std::string* error = nullptr) {
        auto e = Expression::parse(text, Names{{"$uid"}, true});
        EXPECT_TRUE(e.ok()) << text << ": " << e.status().toString();
        if (!e.ok()) return false;
        // A null auth pointer is what makes `auth == null` true for the signed-out rows. The last
        // field is the value of `now`, which has to stay above the 1700000000000 that the table
        // compares it with.
        Scope s{
            signedIn ? &kAuth : nullptr, &before,      &after, Path::parse("/users/alice/score"),
            {{"$uid", "alice"}},         1766000000000};
        return e->evaluate(s, error);
    }
    MemoryTree before{kTree};
    MemoryTree after{kAfter};
};

// Rows that show strictness need care when edited. `true || 1` is true although a number is no
// boolean, because the right side is skipped; `!1` has nothing to skip and is refused. `1 == '1'`
// is false because a number and a string are not converted to each other.
TEST_F(ExpressionTest, EvaluatesTheLanguage) {
    const Case cases[] = {
        // literals, arithmetic, precedence
        {"true", true},
        {"false", false},
        {"1 + 2 * 3 == 7", true},
        {"(1 + 2) * 3 == 9", true},
        {"10 % 3 == 1 && 6 / 2 == 3", true},
        {"-1 < 0 && 2 >= 2 && 3 > 2 && 1 <= 1", true},
        {"'b' > 'a'", true},
        {"'ab' + 'c' == 'abc'", true},
        {"'n' + 5 == 'n5'", true},
        {"1 === 1 && 1 !== 2", true},
        {"true ? 1 == 1 : false", true},
        {"false ? true : 2 == 3", false},
        {"!false && !(1 == 2)", true},
        {"true || 1", true},  // short-circuit: the right side is never evaluated
        {"false && 1", false},
        // strictness: no coercion, errors refuse
        {"1 == '1'", false},
        {"null == null", true},
        {"1 + true == 2", false},
        {"!1", false},
        {"'x'", false},
        {"1 / 0 == 1", false},
        // strings
        {"'héllo'.length == 5", true},
        {"'abc'.contains('b') && 'abc'.beginsWith('ab') && 'abc'.endsWith('bc')", true},
        {"'a.b.c'.replace('.', '_') == 'a_b_c'", true},
        {"'AbC'.toLowerCase() == 'abc' && 'abc'.toUpperCase() == 'ABC'", true},
        {"'abc'.matches(/^a.c$/)", true},
        {"'ABC'.matches(/^abc$/i)", true},
        {"'a/b'.matches(/a\\/b/)", true},
        {"'abd'.matches(/^a[b/]c$/)", false},
        // auth
        {"auth != null && auth.uid == 'alice'", true},
        {"auth.token.email == 'a@x.org'", true},
        {"auth.token.maintainer == true", false},
        {"auth.token.missing == null", true},
        {"auth['uid'] == 'alice'", true},
        {"auth == null", true, false},
        {"auth.uid == 'alice'", false, false},  // auth.uid on null is an error
        // snapshots
        {"data.val() == 12 && newData.val() == 15", true},
        {"newData.val() == data.val() + 3", true},
        {"data.exists() && data.isNumber() && !data.isString() && !data.isBoolean()", true},
        {"data.parent().child('name').val() == 'Alice' && data.parent().child('name').isString()",
         true},
        {"data.parent().child('admin').isBoolean()", true},
        {"root.child('users/alice/tags/x').val() == 1", true},
        {"root.child('users').child($uid).hasChild('tags/y')", true},
        {"data.parent().hasChildren(['name', 'score']) && !data.parent().hasChildren(['name', "
         "'nope'])",
         true},
        {"data.parent().hasChildren() && !data.hasChildren()", true},
        {"root.child('nope').exists()", false},
        {"root.child('nope').val() == null", true},
        {"root.child('flag').val() == false", true},
        {"root.child('users').val().alice.score == 12", true},
        {"data.parent().val().tags.y == 2 && data.parent().val()['name'] == 'Alice'", true},
        {"data.parent().val() == root.child('users/alice').val()", true},
        {"data.parent().val().tags == data.parent().val()", false},
        {"data == 12", false},  // a snapshot is no value
        {"root.parent().exists()", false},
        {"data.getPriority() == null", true},
        // bytes(): the node as compact JSON text
        {"root.child('users/alice/tags').bytes() == 13 && data.bytes() == 2", true},
        {"root.child('nope').bytes() == 0 && newData.parent().child('name').bytes() == 7", true},
        // variables
        {"$uid == 'alice'", true},
        {"now > 1700000000000", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.expr, c.signedIn), c.expected) << c.expr;
    }
}

// The rules read a signed-in account in place; every expression over it has the verdict that
// the account's `auth` object gives, and fails where that one fails.
TEST(ExpressionAccountTest, TheAccountInPlaceActsAsItsAuthObject) {
    // The two accounts have opposite flags, so mixing up email_verified and maintainer would
    // change a verdict. The second one also has no email, which covers the empty case.
    const RuleAuth accounts[] = {{"alice", "a@x.org", true, false},
                                 {"bob-0123456789abcdef0123", "", false, true}};
    // Valid and refused expressions are mixed on purpose, as both forms must fail on the same
    // ones. In the last row alice's uid has 5 characters, so the first branch gives her maintainer
    // flag, false; bob's has 24 and gives his, true.
    const char* const exprs[] = {
        "auth != null && auth.uid == 'alice'",
        "auth.uid == $uid",
        "auth['uid'].length == 5",
        "auth.provider == 'password'",
        "auth.token.sub == auth.uid",
        "auth.token.email == 'a@x.org' && auth.token.email.contains('@')",
        "auth.token.email.matches(/^a@/)",
        "auth.token.email_verified == true",
        "auth.token.maintainer == true",
        "auth.token['maintainer'] != true",
        "auth.token.missing == null && auth.missing == null",
        "auth.uid + '!' == 'alice!'",
        "auth.uid < 'b' && auth.uid >= 'alice'",
        "auth == auth && auth.token == auth.token && auth != auth.token",
        "auth.token.email_verified",  // a boolean result
        "auth.token",                 // not a boolean: refused
        "auth.uid.nope == null",      // no member on a string: refused
        "auth + 1 == 1",              // refused
        "auth.token.sub.length > 4 ? auth.token.maintainer : !auth.token.maintainer",
    };
    MemoryTree tree{kTree};
    const Path at = Path::parse("/users/alice");
    for (const RuleAuth& account : accounts) {
        const Value object = accountObject(account);
        for (const char* text : exprs) {
            // `newData` is not allowed here, in keeping with the scopes below, which have no tree
            // for the state after a write.
            auto e = Expression::parse(text, Names{{"$uid"}, false});
            ASSERT_TRUE(e.ok()) << text << ": " << e.status().toString();
            const Scope asObject{&object, &tree, nullptr, at, {{"$uid", "alice"}}, 0};
            // The copy keeps tree, path, wildcards and clock identical, so a difference in the
            // outcome can come only from how the account is supplied. The auth pointer is cleared
            // so that the account is the sole source of identity.
            Scope inPlace = asObject;
            inPlace.auth = nullptr;
            inPlace.account = &account;
            std::string objectError, inPlaceError;
            EXPECT_EQ(e->evaluate(inPlace, &inPlaceError), e->evaluate(asObject, &objectError))
                << text << " for " << account.uid;
            // A refused expression and a plain false give the same verdict, so the presence of an
            // error is compared as well. The wording of the two errors may differ.
            EXPECT_EQ(inPlaceError.empty(), objectError.empty()) << text << ": " << inPlaceError;
        }
    }
    // And the verdicts themselves, for the first account.
    const Value alice = accountObject(accounts[0]);
    // The loop proves only that both forms agree, and they could agree on a wrong object. This
    // fixes the actual fields and shows which flag of the account becomes which token member.
    EXPECT_EQ(alice, Value::parse(R"({"uid": "alice", "provider": "password", "token":
        {"sub": "alice", "email": "a@x.org", "email_verified": true, "maintainer": false}})"));
}

// Covers the two ways to fail after a successful parse: reading a member of a null auth, and
// ending with a result that is a string.
TEST_F(ExpressionTest, SaysWhyAnEvaluationFailed) {
    std::string error;
    EXPECT_FALSE(eval("auth.uid == 'alice'", false, &error));
    EXPECT_NE(error.find("null"), std::string::npos) << error;
    EXPECT_FALSE(eval("'x'", true, &error));
    EXPECT_NE(error.find("not a boolean"), std::string::npos) << error;
}

// Each text must be refused while parsing, before any data is involved. The names given allow
// `$uid` but not `newData`, which is why `$other` and `newData.exists()` are refused here although
// the latter is well formed.
TEST(ExpressionParseTest, RefusesBadTextAndUnknownNames) {
    struct Bad {
        const char* text;
        const char* reason;
    };
    const Bad cases[] = {
        {"1 +", "unexpected end"},
        {"usr == null", "unknown variable 'usr'"},
        {"data.val(", "unexpected end"},
        {"data.nope()", "unknown method 'nope'"},
        {"'abc", "unterminated string"},
        {"'a'.matches(/abc", "unterminated regular expression"},
        {"'a'.matches(/abc/g)", "unknown regular expression flag"},
        {"1 == 1)", "unexpected ')'"},
        {"$other == 'x'", "unknown wildcard '$other'"},
        {"newData.exists()", "newData is only available"},
        {"1 # 2", "unexpected character '#'"},
        {"'a'.matches(/(/)", "bad regular expression"},
        // Only patterns a linear-time engine can run are taken.
        {"'aa'.matches(/(a)\\1/)", "back-reference"},
        {"'ab'.matches(/a(?=b)/)", "look-around"},
        {"'ab'.matches(/(?<!a)b/)", "look-around"},
    };
    for (const auto& c : cases) {
        auto e = Expression::parse(c.text, Names{{"$uid"}, false});
        ASSERT_FALSE(e.ok()) << c.text;
        // Only a fragment of the message is matched, so the rest of its wording can change without
        // breaking the table.
        EXPECT_NE(e.status().message().find(c.reason), std::string::npos)
            << c.text << " -> " << e.status().message();
    }
}

// The bound is inclusive and counts the bytes between the slashes: exactly kMaxPatternBytes
// parses, one more does not.
TEST(ExpressionParseTest, RefusesAPatternPastItsBound) {
    const std::string at = "'a'.matches(/" + std::string(kMaxPatternBytes, 'a') + "/)";
    EXPECT_TRUE(Expression::parse(at, Names{}).ok());
    const std::string past = "'a'.matches(/" + std::string(kMaxPatternBytes + 1, 'a') + "/)";
    auto e = Expression::parse(past, Names{});
    ASSERT_FALSE(e.ok());
    EXPECT_NE(e.status().message().find("longer than"), std::string::npos) << e.status().message();
}

// A backtracking engine recursed once per character of the subject: a 50,000-character string
// from an unauthenticated write ended the server with a stack overflow.
TEST(ExpressionMatchTest, LongSubjectsMatchInLinearTimeUpToTheBound) {
    struct Subject {
        std::string text;
        const char* pattern;
        bool expected;
        const char* error;
    };
    // The nested repetitions are the classic patterns that take a backtracking engine exponential
    // time, above all when a final `!` rules out a match. That row is still exactly
    // kMaxMatchSubjectBytes long. The next is one byte longer and would match its pattern, so its
    // false verdict comes from the bound alone.
    const Subject cases[] = {
        {std::string(50'000, 'a'), "/^[a-z]+$/", true, ""},
        {std::string(kMaxMatchSubjectBytes, 'a'), "/^(a|aa)+$/", true, ""},
        {std::string(kMaxMatchSubjectBytes - 1, 'a') + "!", "/^(a+)+$/", false, ""},
        {std::string(kMaxMatchSubjectBytes + 1, 'a'), "/^a+$/", false, "longer than"},
        {"h\u00e9llo", "/^h.llo$/", true, ""},  // one character, not one byte
    };
    for (const auto& c : cases) {
        // The subject is stored in the tree and read through `val()`, so its length is met during
        // evaluation and the parser sees only a short expression.
        test::MemoryTree tree(Value{{"s", c.text}});
        auto e = Expression::parse(std::string("root.child('s').val().matches(") + c.pattern + ")",
                                   Names{});
        ASSERT_TRUE(e.ok()) << e.status().toString();
        Scope scope{nullptr, &tree, nullptr, Path::parse("/s"), {}, 0};
        std::string error;
        EXPECT_EQ(e->evaluate(scope, &error), c.expected) << c.pattern << " on " << c.text.size();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The parentheses are balanced around a valid `true`, which leaves the depth of 200 as the only
// reason to refuse the text.
TEST(ExpressionParseTest, RefusesNestingBeyondTheLimit) {
    std::string deep(200, '(');
    deep += "true";
    deep += std::string(200, ')');
    auto e = Expression::parse(deep, Names{});
    ASSERT_FALSE(e.ok());
    EXPECT_NE(e.status().message().find("nested too deep"), std::string::npos);
}

// bytes() counts the compact text without building it; the count must be what dump() writes.
TEST(JsonTextSizeTest, CountsWhatDumpWrites) {
    // The values cover where a count could drift from the text: the sign and 20 characters of the
    // smallest 64-bit integer, exponents, escapes that lengthen a character, and multi-byte
    // characters kept as they are. The string with é, € and an emoji, for instance, takes 2 + 3 +
    // 4 bytes for those, 5 for the rest and 2 for the quotes: 16.
    const Value cases[] = {
        nullptr,
        true,
        false,
        0,
        -1,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(),
        0.1,
        -2.5e-300,
        1e21,
        "",
        "plain",
        "quote \" backslash \\ slash / tab \t newline \n bell \x07 nul-free \x1f",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa8",
        Value::object(),
        Value::array(),
        Value::parse(R"({"a":{"b":[1,2.5,"x",{"c":null}],"d":{}},"e\n":true,"f":[]})"),
    };
    for (const auto& v : cases) {
        // An indent of -1 selects the compact form, and non-ASCII text is not escaped. The count
        // is tied to these settings, so changing them on one side only would break the equality.
        EXPECT_EQ(jsonTextSize(v), v.dump(-1, ' ', false, Value::error_handler_t::replace).size())
            << v.dump();
    }
}

}  // namespace
}  // namespace quorin::rules
