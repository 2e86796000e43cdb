/*
 * Checks what a set of rules decides: who may read and write where, what is hidden, which indexes
 * are declared and which texts are refused. For a decision, rule text goes through parse(), a
 * MemoryTree holds the data as it stands before the request, writes() builds the request, and a
 * check method or filterHidden gives the answer. The checks leave the tree as it was, so many
 * cases can share one tree. The earlier tests use small rule sets written in place; the last three
 * take the project's own from defaultRulesText(), and so pin its indexes, its bounds and the app's
 * own writes.
 */
#include "rules/rules.h"

#include <gtest/gtest.h>

#include "game/appearance.h"
#include "layout/provisioning.h"
#include "layout/records.h"
#include "memorytree.h"
#include "rules/defaultrules.h"

namespace quorin {
namespace {

using test::MemoryTree;

// The signed-in user of these tests. Her uid is what auth.uid gives in the expressions, so paths
// such as /users/alice are hers and /users/bob is not.
const RuleAuth kAlice{"alice", "alice@example.org", true, false};

// A text that does not parse fails the test but does not end it: the caller gets an empty rule
// set, so value() is not called on an error. An empty set grants nothing, so checks that expect
// access then fail as well.
Rules parse(const char* text) {
    auto r = Rules::parse(text);
    EXPECT_TRUE(r.ok()) << r.status().toString();
    return r.ok() ? r.value() : Rules::parse(R"j({"rules":{}})j").value();
}

// Takes the list by value so that the values can be moved out of it, and keeps its order. A
// nullptr value stands for a removal at that path. The paths go in as one request, which matters
// to rules that look at more than one of them.
ResolvedWrite writes(std::vector<std::pair<std::string, Value>> w) {
    ResolvedWrite out;
    for (auto& [p, v] : w) out.writes.emplace_back(Path::parse(p), std::move(v));
    return out;
}

// A grant holds for everything below its node, and a false further down takes nothing back. It
// does not work upwards: a grant at /shut/inner opens neither /shut nor its sibling. Where no rule
// on the way down grants, the answer is no.
TEST(RulesTest, ReadAndWriteCascadeDownwardsAndNeverBackUp) {
    Rules rules = parse(R"j({"rules": {
        "open": {".read": true, ".write": true, "closed": {".read": false, ".write": false}},
        "shut": {"inner": {".read": true, ".write": true}}
    }})j");
    // /shut/other has data but no rule, so its refusal comes from the missing grant and not from a
    // missing node. /open/closed/deeper is the reverse: closed is the leaf 1, yet the grant at
    // /open covers the path below it.
    MemoryTree tree(Value::parse(R"j({"open": {"closed": 1}, "shut": {"inner": 2, "other": 3}})j"));
    struct Case {
        const char* path;
        bool read;
        bool write;
    };
    const Case cases[] = {
        {"/open", true, true},
        {"/open/closed", true, true},  // granted above: false below cannot revoke
        {"/open/closed/deeper", true, true},
        {"/shut", false, false},
        {"/shut/inner", true, true},
        {"/shut/other", false, false},
        {"/", false, false},
        {"/elsewhere", false, false},
    };
    for (const auto& c : cases) {
        Path p = Path::parse(c.path);
        EXPECT_EQ(rules.checkRead(p, kAlice, tree, 0).ok(), c.read) << "read " << c.path;
        // Every write of 7 is judged against the same starting tree, as checkWrite only decides
        // and applies nothing.
        EXPECT_EQ(rules.checkWrite(tree, writes({{c.path, 7}}), kAlice, 0).ok(), c.write)
            << "write " << c.path;
    }
    // The cases above only ask whether access was given; this one pins the status itself, so that
    // a refusal cannot turn into some other error unnoticed.
    EXPECT_EQ(rules.checkRead(Path::parse("/shut"), kAlice, tree, 0), Status::PermissionDenied());
}

TEST(RulesTest, AWriteAboveTheGrantsIsJudgedNodeByNode) {
    // Only the members of /box may be written, each on its own rule; a write of the whole box
    // passes when every member it changes or removes is granted.
    Rules rules = parse(R"j({"rules": {"box": {
        "a": {".write": true}, "b": {".write": "newData.val() == 2"}, "c": {".write": false}
    }}})j");
    // c exists here and can never be written, so a whole-box write has no good outcome: with c in
    // the body it is rewritten, without c it is removed.
    MemoryTree tree(Value::parse(R"j({"box": {"a": 0, "c": 5}})j"));
    struct Case {
        const char* body;
        bool ok;
    };
    const Case cases[] = {
        {R"j({"a": 1, "b": 2, "c": 5})j", false},  // c is rewritten, even with its own value
        {R"j({"a": 1, "b": 2})j", false},          // c would be removed
        {R"j({"a": 1})j", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules.checkWrite(tree, writes({{"/box", Value::parse(c.body)}}), kAlice, 0).ok(),
                  c.ok)
            << c.body;
    }
    // With c gone from the data, its rule no longer comes into play, and the outcome rests on a
    // and b. The value 2 for b meets its expression and 3 does not, which refuses the whole write
    // although a is granted.
    MemoryTree noC(Value::parse(R"j({"box": {"a": 0}})j"));
    EXPECT_TRUE(
        rules.checkWrite(noC, writes({{"/box", Value::parse(R"j({"a": 1, "b": 2})j")}}), kAlice, 0)
            .ok());
    EXPECT_FALSE(
        rules.checkWrite(noC, writes({{"/box", Value::parse(R"j({"a": 1, "b": 3})j")}}), kAlice, 0)
            .ok());
    // z has no rule of its own. The write also removes a, but a is granted, so the refusal is due
    // to z.
    EXPECT_FALSE(
        rules.checkWrite(noC, writes({{"/box", Value::parse(R"j({"z": 1})j")}}), kAlice, 0).ok());
    // A removal needs a grant like any other write. Here a's own rule gives it, and nothing else
    // in the box is asked.
    EXPECT_TRUE(rules.checkWrite(noC, writes({{"/box/a", nullptr}}), kAlice, 0).ok());
}

// A wildcard matches a key that no named sibling matches, and its name then stands for that key in
// the expressions at and below it.
TEST(RulesTest, WildcardsBindTheKeyAndNamedChildrenComeFirst) {
    Rules rules = parse(R"j({"rules": {"users": {
        "$uid": {".read": "auth.uid == $uid", ".write": "auth.uid == $uid && newData.child('owner').val() == $uid"},
        "public": {".read": true}
    }}})j");
    MemoryTree tree;
    EXPECT_TRUE(rules.checkRead(Path::parse("/users/alice/x"), kAlice, tree, 0).ok());
    EXPECT_FALSE(rules.checkRead(Path::parse("/users/bob"), kAlice, tree, 0).ok());
    // If $uid were taken here, "alice" == "public" would be false and the read refused. The grant
    // therefore shows that the named child was chosen.
    EXPECT_TRUE(rules.checkRead(Path::parse("/users/public"), kAlice, tree, 0).ok());
    // Without a signed-in user, auth.uid cannot equal the key, so even a path that alice may read
    // is refused.
    EXPECT_FALSE(rules.checkRead(Path::parse("/users/alice"), std::nullopt, tree, 0).ok());
    // The rule sits at /users/alice while the write lands one level lower, on owner. newData at
    // the rule's node already holds the written child, so child('owner') gives "alice" here and
    // "bob" in the next line, though the tree itself is empty.
    EXPECT_TRUE(rules.checkWrite(tree, writes({{"/users/alice/owner", "alice"}}), kAlice, 0).ok());
    EXPECT_FALSE(rules.checkWrite(tree, writes({{"/users/alice/owner", "bob"}}), kAlice, 0).ok());
}

TEST(RulesTest, ValidateHoldsAtEveryLevelWrittenButNotForRemovals) {
    // The grant at the root covers every write, so the outcomes below are decided by the .validate
    // rules alone.
    Rules rules = parse(R"j({"rules": {".write": true, "items": {"$id": {
        ".validate": "newData.hasChildren(['name', 'size'])",
        "size": {".validate": "newData.isNumber() && newData.val() >= 0"}
    }}}})j");
    MemoryTree tree(Value::parse(R"j({"items": {"one": {"name": "x", "size": 1}}})j"));
    struct Case {
        const char* path;
        const char* value;
        bool ok;
    };
    // A write is validated at the nodes above its path as well as inside its value. Setting
    // /items/one/size to 5 makes the record {"name": "x", "size": 5}, which still has both
    // children. Setting it to null skips size's own rule, but the record's rule then finds only
    // name and refuses. In the last case a is complete and b lacks a name, and one bad record
    // refuses the whole write.
    const Case cases[] = {
        {"/items/two", R"j({"name": "y", "size": 3})j", true},
        {"/items/two", R"j({"name": "y"})j", false},              // the record's own validate
        {"/items/two", R"j({"name": "y", "size": -1})j", false},  // a member of the value written
        {"/items/one/size", "5", true},                           // the parent still has both
        {"/items/one/size", "\"big\"", false},
        {"/items/one/size", "null", false},  // the parent would lose size
        {"/items/one", "null", true},        // removal is not validated
        {"/items", R"j({"a": {"name": "n", "size": 0}, "b": {"size": 0}})j", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules.checkWrite(tree, writes({{c.path, Value::parse(c.value)}}), kAlice, 0).ok(),
                  c.ok)
            << c.path << " = " << c.value;
    }
}

TEST(RulesTest, NewDataSeesTheWholeRequestAfterItIsApplied) {
    // A multi-path update is judged as one: a rule on one path can ask about the others.
    Rules rules = parse(R"j({"rules": {"u": {
        "likes": {".write": "newData.val() == data.val() + 1 && newData.parent().child('score').val() == data.parent().child('score').val() + 3"},
        "score": {".write": "newData.val() == data.val() + 3"}
    }}})j");
    // With likes at 4 and score at 10, the pair 5 and 13 fits: 5 is 4 + 1, and the sibling's 13 is
    // 10 + 3.
    MemoryTree tree(Value::parse(R"j({"u": {"likes": 4, "score": 10}})j"));
    EXPECT_TRUE(
        rules.checkWrite(tree, writes({{"/u/likes", 5}, {"/u/score", 13}}), kAlice, 0).ok());
    // Alone, likes sees score still at 10 in newData where it asks for 13. The score rule does not
    // mention likes, so score may move by itself.
    EXPECT_FALSE(rules.checkWrite(tree, writes({{"/u/likes", 5}}), kAlice, 0).ok());
    EXPECT_TRUE(rules.checkWrite(tree, writes({{"/u/score", 13}}), kAlice, 0).ok());
    // The score half is right, but 6 is not 4 + 1; one refused path refuses the request as a
    // whole.
    EXPECT_FALSE(
        rules.checkWrite(tree, writes({{"/u/likes", 6}, {"/u/score", 13}}), kAlice, 0).ok());
}

TEST(RulesTest, ParentsLeftEmptyDisappearInNewData) {
    // The rule grants a write only if the box is gone afterwards. Removing its single child leaves
    // an empty object, which counts as no node at all, so the parent does not exist in newData.
    // With a second child left, as in the tree named two, the box remains and the same removal is
    // refused.
    Rules rules =
        parse(R"j({"rules": {"box": {"$k": {".write": "!newData.parent().exists()"}}}})j");
    MemoryTree tree(Value::parse(R"j({"box": {"only": 1}})j"));
    EXPECT_TRUE(rules.checkWrite(tree, writes({{"/box/only", nullptr}}), kAlice, 0).ok());
    EXPECT_TRUE(rules.checkWrite(tree, writes({{"/box/only", Value::object()}}), kAlice, 0)
                    .ok());  // {} removes
    MemoryTree two(Value::parse(R"j({"box": {"only": 1, "other": 2}})j"));
    EXPECT_FALSE(rules.checkWrite(two, writes({{"/box/only", nullptr}}), kAlice, 0).ok());
}

// newData.bytes() of a node that writes land below is worked out from its old size and the
// written children's sizes, without building the node: it must still be the size of the
// node the write leaves.
TEST(RulesTest, NewDataBytesIsTheSizeOfTheNodeTheWriteLeaves) {
    struct Case {
        const char* before;  // the node /a before the write ("null": missing)
        std::vector<std::pair<std::string, const char*>> writes;
        const char* after;  // /a as the write leaves it
    };
    // The cases cover the ways a size can change: a child replaced, added or removed, a leaf
    // turned into an object, a missing node created, nested nulls and empty objects dropped,
    // several writes at once, /a itself overwritten, and a write that passes it by. In the first,
    // the text {"x":1,"y":"two"} has 17 bytes, and 22 in place of 1 makes it 18. Quotes,
    // backslashes and newlines inside a string count in their escaped form.
    const Case cases[] = {
        {R"j({"x": 1, "y": "two"})j", {{"/a/x", "22"}}, R"j({"x": 22, "y": "two"})j"},
        {R"j({"x": 1})j",
         {{"/a/z", R"j({"deep": {"er": "v"}})j"}},
         R"j({"x": 1, "z": {"deep": {"er": "v"}}})j"},
        {R"j({"x": 1, "y": 2})j", {{"/a/x", "null"}}, R"j({"y": 2})j"},
        {R"j({"x": 1})j", {{"/a/x", "null"}}, "null"},
        {R"j({"x": {"p": 1}, "y": 1})j", {{"/a/x/p", "null"}}, R"j({"y": 1})j"},
        {R"j("leaf")j", {{"/a/x", "1"}}, R"j({"x": 1})j"},
        {"null", {{"/a/b/c", "1"}}, R"j({"b": {"c": 1}})j"},
        {"null", {{"/a/b", R"j({"c": null, "d": {}})j"}}, "null"},
        {R"j({"x": {"p": 1, "q": 2}, "y": 3})j",
         {{"/a/x/p", "null"}, {"/a/x/r", R"j({"s": null, "t": "\"es\\c\n"})j"}, {"/a/y", "{}"}},
         R"j({"x": {"q": 2, "r": {"t": "\"es\\c\n"}}})j"},
        {R"j({"x": 1})j",
         {{"/a", R"j({"b": {"c": null, "d": 1.5}, "e": {}})j"}},
         R"j({"b": {"d": 1.5}})j"},
        {R"j({"x": 1})j", {{"/other", "5"}}, R"j({"x": 1})j"},
    };
    for (const auto& c : cases) {
        // keep stops the root from becoming empty when a write removes /a. The rule sits at the
        // root, and a root that vanished would be a removal, which is not validated.
        Value root = Value::parse(R"j({"keep": 1})j");
        // A node given as "null" is left out of the tree, not stored as a null member.
        if (Value before = Value::parse(c.before); !before.is_null()) root["a"] = before;
        MemoryTree tree(root);
        ResolvedWrite w;
        for (const auto& [p, v] : c.writes) w.writes.emplace_back(Path::parse(p), Value::parse(v));
        const Value after = Value::parse(c.after);
        // A node that is gone counts 0 bytes, not the 4 of the text null.
        const std::size_t size = after.is_null() ? 0 : after.dump().size();
        // The right size must be accepted and a size one higher refused. The second half shows
        // that the rule really ran and that bytes() gives the exact number.
        for (std::size_t claimed : {size, size + 1}) {
            // The number is pasted into the rule text, and the closing quote and braces are added
            // after it. For a size of 18 the expression reads newData.child('a').bytes() == 18.
            std::string text =
                R"j({"rules": {".write": true, ".validate": "newData.child('a').bytes() == )j" +
                std::to_string(claimed) + "\"}}";
            EXPECT_EQ(parse(text.c_str()).checkWrite(tree, w, kAlice, 0).ok(), claimed == size)
                << c.before << " then " << c.writes.front().first << ": " << c.after << " is "
                << size << " bytes";
        }
    }
}

TEST(RulesTest, HiddenFieldsLeaveEveryAnswerAndCannotBeReadDirectly) {
    // .read at /users opens everything to a signed-in user, so whatever is missing or refused
    // below is the work of .hide. An expression that gives true hides the node.
    Rules rules = parse(R"j({"rules": {"users": {".read": "auth != null", "$uid": {
        "email": {".hide": "auth.uid != $uid"},
        "deep": {"secret": {".hide": "auth.nope.uid == 1"}}
    }}}})j");
    MemoryTree tree(Value::parse(R"j({"users": {
        "alice": {"email": "a@x", "name": "A", "deep": {"secret": 1, "open": 2}},
        "bob": {"email": "b@x", "name": "B"}}})j"));
    // filterHidden edits the value in place. Its path argument tells where in the rules the value
    // belongs, so it must be the path the value was read from.
    Value all = tree.get(Path::parse("/users"));
    rules.filterHidden(Path::parse("/users"), all, kAlice, tree, 0);
    // alice sees her own e-mail, not bob's; the rule that errs hides for everybody
    EXPECT_EQ(all.dump(),
              R"j({"alice":{"deep":{"open":2},"email":"a@x","name":"A"},"bob":{"name":"B"}})j");

    // Here the wildcard is bound by the path given and not by a key met inside the value; the
    // e-mail must be hidden in both cases.
    Value bob = tree.get(Path::parse("/users/bob"));
    rules.filterHidden(Path::parse("/users/bob"), bob, kAlice, tree, 0);
    EXPECT_EQ(bob.dump(), R"j({"name":"B"})j");

    EXPECT_TRUE(rules.checkRead(Path::parse("/users/alice/email"), kAlice, tree, 0).ok());
    // The grant at /users does not help against .hide, and the node's hiding reaches the paths
    // below it too, even one with no data.
    EXPECT_FALSE(rules.checkRead(Path::parse("/users/bob/email"), kAlice, tree, 0).ok());
    EXPECT_FALSE(rules.checkRead(Path::parse("/users/bob/email/x"), kAlice, tree, 0).ok());
    EXPECT_TRUE(rules.checkRead(Path::parse("/users/bob/name"), kAlice, tree, 0).ok());
    EXPECT_TRUE(rules.hidesAnything());

    // Ordering by a hidden child would reveal it through the order.
    EXPECT_FALSE(rules.checkQueryOrder(Path::parse("/users"), "email", kAlice, tree, 0).ok());
    // No .hide rule applies to name, so ordering by it tells nothing that the answer does not show
    // anyway.
    EXPECT_TRUE(rules.checkQueryOrder(Path::parse("/users"), "name", kAlice, tree, 0).ok());
}

TEST(RulesTest, IndexesComeFromIndexOn) {
    Rules rules = parse(R"j({"rules": {
        "users": {".indexOn": "score"},
        "msgs": {"$uid": {".indexOn": ["read", "date"]}},
        "vals": {".indexOn": ".value"}
    }})j");
    // The nodes come in key order, msgs before users, whatever their order in the text. The names
    // in one .indexOn list keep the order written: read stays ahead of date. Wildcards remain in
    // the pattern unbound, as $uid.
    std::string text;
    for (const auto& i : rules.indexes()) text += i.pattern.toString() + ":" + i.child + " ";
    EXPECT_EQ(text, "/msgs/$uid:read /msgs/$uid:date /users:score /vals:.value ");
}

TEST(RulesTest, RefusesABadRulesFileAndNamesTheRule) {
    struct Bad {
        const char* text;
        const char* reason;
    };
    // Each reason is a piece that the message must contain, with the path of the faulty rule where
    // there is one. Faults inside an expression, such as an unknown wildcard, newData in a .read
    // or a pattern that the matcher does not take, must come out when the rules are parsed and not
    // at the first request that meets them.
    const Bad cases[] = {
        {"{", "not valid JSON"},
        {R"j({"ruls": {}})j", "\"rules\" member"},
        {R"j({"rules": {}, "extra": 1})j", "unknown member \"extra\""},
        {R"j({"rules": {"a": {".reed": true}}})j", "/a/.reed: unknown rule"},
        {R"j({"rules": {"a": {".read": 1}}})j", "/a/.read: must be a boolean or an expression"},
        {R"j({"rules": {"$a": {}, "$b": {}}})j", "a second wildcard"},
        {R"j({"rules": {"$a": {"$a": {}}}})j", "used twice"},
        {R"j({"rules": {"a": {"$uid": {".write": "auth.uid == $id"}}}})j",
         "/a/$uid/.write: unknown wildcard '$id'"},
        {R"j({"rules": {"a": {".read": "newData.exists()"}}})j",
         "/a/.read: newData is only available"},
        {R"j({"rules": {"a": {".indexOn": [1]}}})j", "/a/.indexOn: must be a child name"},
        {R"j({"rules": {"a#b": {}}})j", "/a#b"},
        {R"j({"rules": {"a": 5}})j", "/a: a rule node must be an object"},
        {R"j({"rules": {"$n": {".validate": "newData.val().matches(/^(a+)\\1$/)"}}})j",
         "/$n/.validate: regular expression with a back-reference"},
        {R"j({"rules": {"a": {".write": "newData.val().matches(/^(?!admin).*$/)"}}})j",
         "/a/.write: regular expression with a look-around"},
    };
    for (const auto& c : cases) {
        auto r = Rules::parse(c.text);
        // ASSERT ends the test here, since a text that parsed has no error message to search.
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.status().message().find(c.reason), std::string::npos)
            << c.text << " -> " << r.status().message();
    }
}

TEST(RulesTest, TheProjectRulesParseWithTheirIndexes) {
    auto r = Rules::parse(defaultRulesText());
    ASSERT_TRUE(r.ok()) << r.status().toString();
    std::string text;
    for (const auto& i : r->indexes()) text += i.pattern.toString() + ":" + i.child + " ";
    // A query that orders by a child needs its index, so an index lost from the project's rules
    // would make such queries fail. The whole list is compared, so adding or dropping one means
    // changing this text as well.
    EXPECT_EQ(text,
              "/jobs:posted /messages/$uid:read /messages/$uid:date /scripts/$uid/smallData:clicks "
              "/users:score /users:usernameLower ");
}

// Every field of the project's layout has a type and a size bound, so that no record can be
// made megabytes large (a user record comes back in everyone's leaderboard query). Maintainers
// are not bound, so that a restore takes whatever a backup holds.
TEST(RulesTest, TheProjectRulesBoundTheTypeAndSizeOfEveryField) {
    Rules rules = Rules::parse(defaultRulesText()).value();
    // Differs from kAlice in the last flag, which is set here; the cases at the end of the table
    // show this user passing the bounds.
    const RuleAuth boss{"boss", "boss@example.org", true, true};
    MemoryTree tree(Value::parse(R"j({
        "users": {"alice": {"username": "a", "score": 10, "following": {"x": "X"}}},
        "scripts": {"alice": {"smallData": {"Cat": {"s": {"type": "python", "public": true}}}}},
        "messages": {"alice": {"m1": {"subject": "s", "read": false}}},
        "primeset": {"smallData": {"p": {"clicks": 0}}}})j"));
    const std::string big(10001, 'x');
    Value manyFollows = Value::object();  // 6,000 follows: over the 128 KiB of a record
    // As JSON text the entries make 172,891 bytes against 131,072 for 128 KiB. Every key and name
    // is short, so no single entry is too long; only the sum is.
    for (int i = 0; i < 6000; ++i) manyFollows["uid" + std::to_string(i)] = "Some player name";
    struct Case {
        const RuleAuth* who;
        std::string path;
        Value value;
        bool ok;
    };
    // Where a bound has an accepted and a refused case, the two lie one character apart: 10,000
    // and 10,001 for a description, 400,000 and 400,001 for an icon. A change to such a bound in
    // the rules has to be made here too. The first job is refused with two of its members, while
    // the one with all eight passes even though several are empty texts.
    const std::vector<Case> cases = {
        {&kAlice, "/users/alice/description", std::string(10000, 'x'), true},
        {&kAlice, "/users/alice/description", big, false},
        {&kAlice, "/users/alice/description", 5, false},
        {&kAlice, "/users/alice/username", std::string(257, 'u'), false},
        {&kAlice, "/users/alice/score", "ten", false},
        {&kAlice, "/users/alice/scripts", "12", true},          // a recount writes the digits
        {&kAlice, "/users/alice/log", Value{{"a", 1}}, false},  // a field the layout has not
        {&kAlice, "/users/alice", "a text", false},             // the record is an object
        {&kAlice, "/users/alice/following/y", "Y", false},      // without its follower step
        {&kAlice, "/users/alice/following/y", 7, false},
        {&kAlice, "/users/alice/following/" + std::string(129, 'k'), "Y", false},
        {&kAlice, "/users/alice/following", "all", false},
        {&kAlice, "/users/alice/following", manyFollows, false},  // the whole record's bound
        {&kAlice, "/users/alice/log", manyFollows, false},
        {&kAlice, "/users/alice/description", nullptr, true},  // removing is never refused
        {&kAlice, "/avatars/alice", std::string(100001, 'a'), false},
        {&kAlice, "/avatars/alice", Value::parse(R"j({"Hair": "x", "at": 5})j"), true},
        {&kAlice, "/avatars/alice", Value{{"Hair", std::string(257, 'h')}}, false},
        {&kAlice, "/scripts/alice/smallData/Cat/s/icon", std::string(400000, 'A'), true},
        {&kAlice, "/scripts/alice/smallData/Cat/s/icon", std::string(400001, 'A'), false},
        {&kAlice, "/scripts/alice/smallData/Cat/s/public", "yes", false},
        {&kAlice, "/scripts/alice/smallData/Cat/s/blob", "x", false},
        {&kAlice, "/scripts/alice/smallData/Cat", "flat", false},
        {&kAlice, "/scripts/alice/largeData/Cat/s/command", std::string(1 << 20, 'c'), true},
        {&kAlice, "/scripts/alice/largeData/Cat/s/command", 1, false},
        {&kAlice, "/scripts/alice/elsewhere/x", "x", false},
        {&kAlice, "/messages/alice/m1/read", true, true},
        {&kAlice, "/jobs/j9", Value::parse(R"j({"title": "Rigger", "rate": "50"})j"), false},
        {&kAlice, "/jobs/j9",
         Value::parse(R"j({"title": "Rigger", "company": "", "rate": "50", "location": "",
                          "content": "", "website": "https://x.test", "poster": "alice",
                          "posted": 0})j"),
         true},
        {&kAlice, "/jobs/j9", Value{{"title", std::string(257, 't')}}, false},
        {&kAlice, "/jobs/j9", Value::parse(R"j({"title": "t", "salary": 1})j"), false},
        {&kAlice, "/messages/alice/m1/read", "yes", false},
        {&boss, "/messages/alice/m2", Value{{"content", std::string(100001, 'c')}}, true},
        {&boss, "/users/alice/score", "text", true},
        {&boss, "/scripts/alice", 42, true},
    };
    for (const auto& c : cases) {
        // The value is cut to 80 characters in the message, as some of them run to a megabyte.
        EXPECT_EQ(rules.checkWrite(tree, writes({{c.path, c.value}}), *c.who, 0).ok(), c.ok)
            << c.who->uid << " " << c.path << " = " << c.value.dump().substr(0, 80);
    }
}

// The app's own writes (a new account, a saved script, a new category) pass the bounds with
// generous contents.
TEST(RulesTest, TheAppsOwnWritesPassTheProjectRules) {
    Rules rules = Rules::parse(defaultRulesText()).value();
    // Nothing exists yet, so rules that compare with data find missing nodes. The replaced script
    // must pass in this state as well.
    MemoryTree empty;
    NewAccount a{"alice",
                 "alice@example.org",
                 "Alice the Rigger",
                 "12/24/2026 11:00:00 PM",
                 "-NaBcDeFgHiJkLmNoPqR",
                 "https://example.org/quorin",
                 std::string(defaultAppearanceText())};
    ScriptFields f;
    f.description = std::string(2000, 'd');
    f.icon = std::string(300000, 'A');
    f.documentation = "https://example.org/docs";
    // 5,242,880 characters, five times the command accepted in the bounds test.
    f.command = std::string(5 << 20, 'c');
    f.isPublic = true;
    const struct {
        const RuleAuth* who;
        const char* what;
        UpdateMap update;
    } cases[] = {
        {&kAlice, "new account", provisioningUpdate(a)},
        {&kAlice, "saved script", addScriptUpdate("alice", "Rigging", "Auto rig", f)},
        {&kAlice, "replaced script", replaceScriptUpdate("alice", "Rigging", "Auto rig", f)},
        {&kAlice, "new category", newCategoryUpdate("alice", "Shading")},
    };
    for (const auto& c : cases) {
        ResolvedWrite w;
        // All paths of an update go into one request. Judged one by one, a rule that asks about
        // another path of the same update would not find it.
        for (const auto& [path, value] : c.update) w.writes.emplace_back(Path::parse(path), value);
        EXPECT_TRUE(rules.checkWrite(empty, w, *c.who, 0).ok()) << c.what;
    }
}

}  // namespace
}  // namespace quorin
