// Paths, key validation and the dialect's orders.

#include "tree/path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorin {
namespace {

TEST(PathTest, BothFormsNameTheSameNode) {
    // Outer slashes and empty segments are dropped while parsing, so each spelling gives three
    // segments. toString() puts back the leading slash only.
    for (const char* text :
         {"/users/u1/score/", "/users/u1/score", "users/u1/score", "users//u1/score/"}) {
        EXPECT_EQ(Path::parse(text).toString(), "/users/u1/score") << text;
    }
    EXPECT_TRUE(Path::parse("/").isRoot());
    EXPECT_TRUE(Path::parse("").isRoot());
    EXPECT_EQ(Path::parse("/").toString(), "/");
}

TEST(PathTest, NameWithSlashGoesDeeper) {
    // The slash in the name splits it into two segments, so a depth of 3 becomes 5 and parent()
    // takes off Arm alone.
    const Path p = Path::parse("/scripts/u1/smallData").child("Rig/Arm");
    EXPECT_EQ(p.toString(), "/scripts/u1/smallData/Rig/Arm");
    EXPECT_EQ(p.depth(), 5u);
    EXPECT_EQ(p.parent().toString(), "/scripts/u1/smallData/Rig");
    // Four steps up from p lead to /scripts, which does not lie under /a.
    EXPECT_TRUE(Path::parse("/a").isAncestorOrSame(p.parent().parent().parent().parent()) == false);
    EXPECT_TRUE(Path::parse("/scripts").isAncestorOrSame(p));
    EXPECT_TRUE(p.isAncestorOrSame(p));
    EXPECT_FALSE(p.isAncestorOrSame(Path::parse("/scripts")));
    // Whole segments are compared, not text: u is a prefix of u1 as a string but names a different
    // node.
    EXPECT_FALSE(Path::parse("/scripts/u").isAncestorOrSame(Path::parse("/scripts/u1")));
}

TEST(PathTest, KeyValidationTableNamesTheKey) {
    struct Case {
        std::string key;
        std::string error;  // empty: valid
    };
    const std::vector<Case> cases = {
        {"score", ""},
        {"Velmora_Default", ""},
        {"My Script (v2) - copy!", ""},
        {"\xc3\xa9t\xc3\xa9", ""},  // été
        {std::string(768, 'k'), ""},
        {"a.b", "Invalid key \"a.b\": keys must not contain"},
        {"a#b", "Invalid key \"a#b\""},
        {"$uid", "Invalid key \"$uid\""},
        {"a[0]", "Invalid key \"a[0]\""},
        {"x]", "Invalid key \"x]\""},
        {"tab\there", "Invalid key \"tab\\u0009here\""},
        {"del\x7f", "Invalid key \"del\\u007f\""},
        {"", "Invalid key \"\": keys must not be empty"},
        {std::string(769, 'k'), "keys must be at most 768 bytes"},
        {"bad\xff", "keys must be valid UTF-8"},
    };
    for (const auto& c : cases) {
        const Status s = validateKey(c.key);
        if (c.error.empty()) {
            EXPECT_TRUE(s.ok()) << c.key << ": " << s.toString();
        } else {
            EXPECT_EQ(s.code(), Status::Code::InvalidArgument) << c.key;
            // The expected error is only a part of the message, so a row may give just the words
            // that matter to it.
            EXPECT_NE(s.message().find(c.error), std::string::npos) << s.message();
        }
    }
}

TEST(PathTest, WriteValidationNamesWhereItFailed) {
    struct Case {
        std::string path;
        Value value;
        std::string error;  // empty: valid
    };
    Value deep = 1;
    // Each pass wraps the value in one more object.
    for (int i = 0; i < 30; ++i) deep = Value{{"d", deep}};  // 30 levels below the path
    // Depth counts path and value together: /a/b plus 30 levels makes 32 and passes, /a/b/c plus
    // 30 makes 33 and fails. An error names the path down to the faulty key, with array positions
    // as segments, hence /a/1/b]. An object with .sv must be a known server value and hold no
    // other member.
    const std::vector<Case> cases = {
        {"/users/u1", Value{{"score", 10}, {"following", {{"Velmora_Default", "Velmora"}}}}, ""},
        {"/users/u1/score", serverIncrement(3), ""},
        {"/users/u1/joined", serverTimestamp(), ""},
        {"/a/b", deep, ""},
        {"/a/b/c", deep, "is nested deeper than 32 levels"},
        {"/users/u.1/score", 1, "Invalid key \"u.1\" in path \"/users/u.1\""},
        {"/scripts/u1", Value{{"smallData", {{"Rig", {{"arm#2", {{"clicks", 0}}}}}}}},
         "Invalid key \"arm#2\" in path \"/scripts/u1/smallData/Rig/arm#2\""},
        {"/a", Value{{"x", {{".sv", "nope"}}}}, "Invalid server value at \"/a/x\""},
        {"/a", Value{{".sv", "timestamp"}, {"other", 1}}, "Invalid server value at \"/a\""},
        {"/a", Value{{".priority", 1}}, "Invalid key \".priority\""},
        {"/a", Value(std::string(kMaxStringBytes + 1, 'x')),
         "String at \"/a\" is longer than 10 MB"},
        {"/a", Value(std::string(kMaxStringBytes, 'x')), ""},
        {"/a", Value("bad\xc3"), "String at \"/a\" is not valid UTF-8"},
        {"/a", Value::array({1, Value{{"b]", 2}}}), "Invalid key \"b]\" in path \"/a/1/b]\""},
    };
    for (const auto& c : cases) {
        const Status s = validateWrite(Path::parse(c.path), c.value);
        if (c.error.empty()) {
            EXPECT_TRUE(s.ok()) << c.path << ": " << s.toString();
        } else {
            EXPECT_EQ(s.code(), Status::Code::InvalidArgument) << c.path;
            EXPECT_NE(s.message().find(c.error), std::string::npos) << s.message();
        }
    }
    // The limit of 32 also holds for a path without a value; this one has 33 segments.
    std::string deepPath;
    for (int i = 0; i < 33; ++i) deepPath += "/k";
    EXPECT_NE(validatePath(Path::parse(deepPath)).message().find("deeper than 32 levels"),
              std::string::npos);
}

TEST(PathTest, KeyOrderTable) {
    // Shuffled input; the expected order is the dialect's: 32-bit integer keys numerically
    // (shorter first on a tie), then the rest by code point.
    std::vector<std::string> keys = {
        "b", "10",  "01", "a",  "-5",         "1",   "2",           "2147483648",  "-",
        "A", "001", "_",  "-0", "2147483647", "1.5", "-2147483648", "-2147483649", "\xc3\xa9"};
    std::sort(keys.begin(), keys.end(),
              [](const std::string& a, const std::string& b) { return keyLess(a, b); });
    std::string joined;
    for (const auto& k : keys) joined += k + " ";
    // 1, 01 and 001 are the same number, so the shorter goes first, and -0 counts as an integer
    // equal to 0. A lone minus, 1.5 and numbers just outside the 32-bit range are ordered as text,
    // which is why 2147483648 comes after 1.5 and not after 2147483647.
    EXPECT_EQ(joined,
              "-2147483648 -5 -0 1 01 001 2 10 2147483647 - -2147483649 1.5 2147483648 A _ a b "
              "\xc3\xa9 ");
}

TEST(PathTest, ValueOrderTable) {
    // Each value sorts before the next.
    const std::vector<Value> ascending = {Value(nullptr),
                                          Value(false),
                                          Value(true),
                                          Value(-1e300),
                                          Value(-3),
                                          Value(0),
                                          Value(0.5),
                                          Value(1),
                                          Value(2.0),
                                          Value(std::int64_t{9007199254740993}),
                                          Value(1e300),
                                          Value(""),
                                          Value("A"),
                                          Value("a"),
                                          Value("ab"),
                                          Value("\xc3\xa9"),
                                          Value::object({{"x", 1}})};
    // Only neighbours are compared, in both directions, so the sign must flip when the arguments
    // are swapped. Writing i + 1 < size() avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(compareValues(ascending[i], ascending[i + 1]), 0)
            << ascending[i].dump() << " < " << ascending[i + 1].dump();
        EXPECT_GT(compareValues(ascending[i + 1], ascending[i]), 0);
    }
    EXPECT_EQ(compareValues(Value(2), Value(2.0)), 0);
    // Objects compare equal whatever they contain.
    EXPECT_EQ(compareValues(Value::object({{"a", 1}}), Value::object({{"b", 0}})), 0);
    // These are 2^53 and 2^53 + 1, which become the same double, so two integers must be compared
    // as integers.
    EXPECT_LT(
        compareValues(Value(std::int64_t{9007199254740992}), Value(std::int64_t{9007199254740993})),
        0);
}

}  // namespace
}  // namespace quorin
