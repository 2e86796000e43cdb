// The players' counters under the project's rules on a real quorin-server: each counter moves
// only by the steps of the app's operations (a run, a save, a shared-set run, a like with its
// 3 points and its record of who liked whom, a public-script run with the owner's 3 points, a
// follow and an unfollow with the follower count), written as increments or as the number one
// step away; no write sets a counter to a number of its own, not even the owner's, and no
// client writes a duel's result. And deleting an account, which takes its records with it.

#include <gtest/gtest.h>

#include "layout/community.h"
#include "layout/paths.h"
#include "layout/provisioning.h"
#include "serverfixture.h"
#include "tree/path.h"

namespace quorin {
namespace {

using test::inc;
using test::Reply;
using test::ServerFixture;
using test::TestUser;

class PlayerRulesTest : public ::testing::Test {
protected:
    // The maintainer seeds both players in one update, with counters as plain numbers, which the
    // rules refuse to the players themselves. Both start at score 10 and follow only the
    // placeholder x, and the totals and follow cases below are worked out from that. Neither
    // record has a usernameLower, which the test of names relies on.
    void SetUp() override {
        boss = f.signUp(ServerFixture::kMaintainerEmail);
        ada = f.signUp("ada@quorin.test");
        bob = f.signUp("bob@quorin.test");
        Value user = {{"username", "u"},
                      {"score", 10},
                      {"likes", 0},
                      {"followers", 0},
                      {"wins", 0},
                      {"loses", 0},
                      {"clicks", 0},
                      {"publicClicks", 0},
                      {"scripts", 0},
                      {"title", ""},
                      {"following", {{"x", "X"}}}};
        Value small = {{"public", true}, {"clicks", 0}, {"publicClicks", 0}, {"type", "python"}};
        Value tree = {{"users", {{ada.uid, user}, {bob.uid, user}}},
                      {"scripts", {{ada.uid, {{"smallData", {{"Cat", {{"pub", small}}}}}}}}}};
        // With print=silent a successful write answers 204 and no body, not 200.
        ASSERT_EQ(f.db("PATCH", "/", &boss, tree.dump(), "print=silent").status, 204);
    }
    // The keys of the update are paths from the root, so one PATCH can touch several records and
    // the rules judge its steps together. That is how a like can be required to carry its points
    // and its record.
    int write(const TestUser* who, const Value& update) {
        return f.db("PATCH", "/", who, update.dump()).status;
    }
    // The maintainer reads the record, so the result does not depend on what the players may see.
    // A field that is absent prints as null. The scripts and publicClicks counters are left out,
    // so a change to them does not show in these strings.
    std::string counters(const TestUser& u) {
        Value v = f.db("GET", "/users/" + u.uid, &boss).json();
        std::string s;
        for (const char* c : {"score", "likes", "followers", "wins", "loses", "clicks"})
            s += std::string(s.empty() ? "" : " ") + c + "=" + v.value(c, Value()).dump();
        return s;
    }
    // These paths have no leading slash because they serve as keys of a root PATCH. A direct
    // f.db() request has to put the slash in front.
    std::string a(const char* field) { return "users/" + ada.uid + "/" + field; }
    std::string b(const char* field) { return "users/" + bob.uid + "/" + field; }
    // A like of `liked` by `liker` as the app writes it.
    Value like(const TestUser& liker, const TestUser& liked) {
        Value v = {{"users/" + liked.uid + "/likes", inc(1)},
                   {"users/" + liked.uid + "/score", inc(3)}};
        // The record comes from the app's own likeRecord(), so the test follows its layout.
        // Parsing and printing each path gives it a leading slash, and substr(1) drops that so the
        // key has the same form as the two above.
        for (const auto& [path, value] : likeRecord(liker.uid, liked.uid))
            v[Path::parse(path).toString().substr(1)] = value;
        return v;
    }
    // The liker comes first in the path and the liked player second, so a like and a like back are
    // two separate records.
    std::string liked(const TestUser& liker, const TestUser& who) {
        return "likes/" + liker.uid + "/" + who.uid;
    }

    ServerFixture f;
    TestUser boss, ada, bob;
};

TEST_F(PlayerRulesTest, NoWriteSetsACounterOrStepsItOutsideTheAppsOperations) {
    const std::string pub = "scripts/" + ada.uid + "/smallData/Cat/pub/publicClicks";
    struct Case {
        const char* what;
        const TestUser* who;
        Value update;
    };
    // Most of these updates are an allowed operation with one part missing, added or changed, so
    // each points at one condition. The seed matters to some of them: bob already follows x, so
    // adding x again with a follower step is no new follow, and he does not follow ada yet, so
    // removing her with a step of -1 is no unfollow. As no update here is stored, each case meets
    // the same starting state, and an entry can be added anywhere in the list.
    const std::vector<Case> refused = {
        {"the owner tops the board", &ada, {{a("score"), 999999999}}},
        {"the owner's whole record with a new score",
         &ada,
         {{"users/" + ada.uid, {{"username", "u"}, {"score", 999999999}}}}},
        {"the owner's increment of any size", &ada, {{a("score"), inc(999)}}},
        {"the owner's own likes", &ada, {{a("likes"), inc(1)}, {a("score"), inc(3)}}},
        {"the owner's own followers", &ada, {{a("followers"), 50}}},
        {"the owner's own wins", &ada, {{a("wins"), 100}}},
        {"the owner's win by one", &ada, {{a("wins"), inc(1)}}},
        {"the owner's loss by one", &ada, {{a("loses"), inc(1)}}},
        {"a victory's gain", &ada, {{a("wins"), inc(1)}, {a("score"), inc(25)}}},
        {"a victory with the other's loss",
         &bob,
         {{b("score"), inc(25)}, {b("wins"), inc(1)}, {a("loses"), inc(1)}}},
        {"a defeat with the other's win",
         &ada,
         {{a("score"), inc(1)}, {a("loses"), inc(1)}, {b("wins"), inc(1)}}},
        {"the owner's clicks by more than one", &ada, {{a("clicks"), inc(5)}}},
        {"the owner removes the record", &ada, {{"users/" + ada.uid, nullptr}}},
        {"3 points alone", &bob, {{a("score"), inc(3)}}},
        {"a like without its points", &bob, {{a("likes"), inc(1)}}},
        {"a like without its record", &bob, {{a("likes"), inc(1)}, {a("score"), inc(3)}}},
        {"a like's record alone", &bob, {{liked(bob, ada), true}}},
        {"a like's record for another liker",
         &bob,
         {{a("likes"), inc(1)}, {a("score"), inc(3)}, {"likes/" + boss.uid + "/" + ada.uid, true}}},
        {"a like of oneself", &ada, like(ada, ada)},
        {"a like's record of another value",
         &bob,
         {{a("likes"), inc(1)}, {a("score"), inc(3)}, {liked(bob, ada), 7}}},
        {"a public script's publicClicks without the owner's points",
         &bob,
         {{"scripts/" + ada.uid + "/smallData/Cat/pub/publicClicks", inc(1)},
          {b("publicClicks"), inc(1)}}},
        {"points without the like", &bob, {{a("score"), inc(3)}, {a("title"), ""}}},
        {"two likes at once", &bob, {{a("likes"), inc(2)}, {a("score"), inc(6)}}},
        {"a like with other points", &bob, {{a("likes"), inc(1)}, {a("score"), inc(4)}}},
        {"a public run's points with two of the runner's publicClicks",
         &bob,
         {{a("score"), inc(3)}, {b("publicClicks"), inc(2)}}},
        {"a follower without the follow", &bob, {{a("followers"), inc(1)}}},
        {"a follower set as a number", &bob, {{a("followers"), 7}}},
        {"a follow without its follower", &bob, {{b("following") + "/" + ada.uid, "u"}}},
        {"a follow list of others", &bob, {{b("following"), {{ada.uid, "u"}, {boss.uid, "b"}}}}},
        {"a follow counted twice",
         &bob,
         {{b("following") + "/x", "X"}, {"users/x/followers", inc(1)}}},
        {"an unfollow of someone not followed",
         &bob,
         {{b("following") + "/" + ada.uid, nullptr}, {a("followers"), inc(-1)}}},
        {"a loss without the writer's win", &bob, {{a("loses"), inc(1)}}},
        {"a win without the writer's loss", &bob, {{a("wins"), inc(1)}}},
        {"another's title", &bob, {{a("title"), "mine"}}},
    };
    // The two players are compared as they were before the loop, so an update that was refused but
    // partly stored would show up here. EXPECT rather than ASSERT lets the loop go on and name
    // each case that fails.
    const std::string before = counters(ada) + " | " + counters(bob);
    for (const Case& c : refused) EXPECT_EQ(write(c.who, c.update), 401) << c.what;
    EXPECT_EQ(counters(ada) + " | " + counters(bob), before);

    // A new record starts at the starting values only, following the maker alone.
    TestUser cy = f.signUp("cy@quorin.test");
    // The score of 10 is the same as in the seeded records, but the list follows ada. This and the
    // next two writes must leave no record behind, since the provisioning below has to find none.
    EXPECT_EQ(write(&cy, {{"users/" + cy.uid,
                           {{"username", "c"}, {"score", 10}, {"following", {{ada.uid, "A"}}}}}}),
              401);
    EXPECT_EQ(write(&cy, {{"users/" + cy.uid, {{"username", "c"}, {"score", 5000}}}}), 401);
    EXPECT_EQ(write(&cy, {{"users/" + cy.uid, {{"username", "c"}, {"likes", 3}}}}), 401);
    // A sign-up's own provisioning is the one whole record an owner writes.
    UpdateMap provisioning = provisioningUpdate(
        {cy.uid, cy.email, "cy", "Dec 25, 2026", "-Nmsg", "https://example.com", "front:1"});
    // The provisioning paths are turned into root PATCH keys in the same way as in like(), so that
    // the whole sign-up goes out as a single update.
    Value update = Value::object();
    for (const auto& [path, value] : provisioning)
        update[Path::parse(path).toString().substr(1)] = value;
    // The second PATCH is evaluated only when the check fails; it repeats the write to put the
    // server's reply into the message.
    EXPECT_EQ(write(&cy, update), 200) << f.db("PATCH", "/", &cy, update.dump()).text;
    // Now that the record exists, its owner cannot replace it whole, even with a modest score of
    // 10.
    EXPECT_EQ(write(&cy, {{"users/" + cy.uid, {{"username", "c"}, {"score", 10}}}}), 401);
}

// Players are found by the lower-cased copy of their name: only its owner writes it, and only
// as the lowered name it goes with, so a search never finds a name the record does not show.
TEST_F(PlayerRulesTest, TheNamesLowerCopyIsWrittenWithTheNameByItsOwner) {
    // This calls the app's own helper with a made-up prefix and keeps the last segment of each
    // path, so the fields it produces can be compared without a server.
    auto named = [](const char* name) {
        UpdateMap m;
        appendUsername(m, "/users/x/", name);
        Value v = Value::object();
        for (const auto& [path, value] : m) v[Path::parse(path).back()] = value;
        return v;
    };
    EXPECT_EQ(named("Ada Lovelace").dump(),
              R"({"username":"Ada Lovelace","usernameLower":"ada lovelace"})");
    struct Case {
        const char* what;
        const TestUser* who;
        Value update;
        int status;
    };
    // The order matters, because each accepted write changes what the next case meets. The first
    // gives ada a copy, and after that a new name alone is refused, since the old copy would no
    // longer match it. Bob has no copy, so he may change his name by itself. Only ASCII letters
    // are lowered: "Grace É" goes with "grace É", its last letter unchanged.
    const std::vector<Case> cases = {
        {"the name with its copy", &ada, {{a("username"), "Ada"}, {a("usernameLower"), "ada"}}, 200},
        {"a copy that is not the name lowered", &ada, {{a("usernameLower"), "ADA"}}, 401},
        {"a copy of another name", &ada, {{a("usernameLower"), "bob"}}, 401},
        {"a new name without its copy", &ada, {{a("username"), "Grace"}}, 401},
        {"a new name with its copy", &ada, {{a("username"), "Grace É"}, {a("usernameLower"), "grace É"}}, 200},
        {"another's copy", &bob, {{a("usernameLower"), "grace É"}}, 401},
        {"a name on a record without a copy", &bob, {{b("username"), "Bob"}}, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(write(c.who, c.update), c.status) << c.what;
    // The value left is from ada's second accepted write; the case after it tried the same text as
    // bob and was refused.
    EXPECT_EQ(f.db("GET", "/" + a("usernameLower"), &boss).text, R"("grace É")");
}

TEST_F(PlayerRulesTest, TheAppsOperationsStepTheCounters) {
    struct Case {
        const char* what;
        const TestUser* who;
        Value update;
    };
    // These run in order and build on each other. The read-then-write step passes only because
    // ada's score is then 36: 10 from the seed, 1 for the run, 10 for the save and 15 for the
    // shared set. Writing 37 is therefore one step of 1. Likewise the unfollow needs the follow
    // before it, and the changed name needs the second follow. A case put in between has to keep
    // these numbers in line.
    const std::vector<Case> allowed = {
        {"a run", &ada, {{a("score"), inc(1)}, {a("clicks"), inc(1)}}},
        {"a save", &ada, {{a("scripts"), inc(1)}, {a("score"), inc(10)}}},
        {"a run of the shared set", &ada, {{a("score"), inc(15)}}},
        {"a read-then-write step", &ada, {{a("score"), 37}}},
        {"a like", &bob, like(bob, ada)},
        {"a public-script run",
         &bob,
         {{"scripts/" + ada.uid + "/smallData/Cat/pub/publicClicks", inc(1)},
          {a("score"), inc(3)},
          {b("score"), inc(1)},
          {b("clicks"), inc(1)},
          {b("publicClicks"), inc(1)}}},
        {"a follow", &bob, {{b("following") + "/" + ada.uid, "u"}, {a("followers"), inc(1)}}},
        {"an unfollow",
         &bob,
         {{b("following") + "/" + ada.uid, nullptr}, {a("followers"), inc(-1)}}},
        {"a follow again", &bob, {{b("following") + "/" + ada.uid, "u"}, {a("followers"), inc(1)}}},
        {"the follow's name changed", &bob, {{b("following") + "/" + ada.uid, "Ada"}}},
        {"a like back", &ada, like(ada, bob)},
    };
    for (const Case& c : allowed) EXPECT_EQ(write(c.who, c.update), 200) << c.what;
    // From 37, bob's like and his run of her public script add 3 each, which makes 43. Her like
    // back costs her nothing. Follow, unfollow and follow again leave one follower.
    EXPECT_EQ(counters(ada), "score=43 likes=1 followers=1 wins=0 loses=0 clicks=1");
    // Bob's 10 gains 1 for his public-script run and 3 for ada's like back, which makes 14.
    EXPECT_EQ(counters(bob), "score=14 likes=1 followers=0 wins=0 loses=0 clicks=1");
    // One like per pair: the second is refused, and the record stays.
    EXPECT_EQ(write(&bob, like(bob, ada)), 401);
    // Bob cannot take back even his own record. If he could, he might like ada again and give her
    // another 3 points.
    EXPECT_EQ(f.db("DELETE", "/" + liked(bob, ada), &bob).status, 401);
    EXPECT_EQ(f.db("GET", "/" + liked(bob, ada), &bob).text, "true");
    // The record can be read by the liker, while the player who was liked is refused.
    EXPECT_EQ(f.db("GET", "/" + liked(bob, ada), &ada).status, 401);
    EXPECT_EQ(counters(ada), "score=43 likes=1 followers=1 wins=0 loses=0 clicks=1");
    // An unfollow goes with its step too, and a follow list written whole steps each change.
    EXPECT_EQ(write(&bob, {{b("following") + "/" + ada.uid, nullptr}}), 401);
    // Both this and the next write leave only x in the list, which drops ada. The first lacks the
    // step on her follower count and is refused; the second carries it and passes.
    EXPECT_EQ(f.db("PUT", "/" + b("following"), &bob, Value{{"x", "X"}}.dump()).status, 401);
    EXPECT_EQ(write(&bob, {{b("following"), {{"x", "X"}}}, {a("followers"), inc(-1)}}), 200);
    EXPECT_EQ(counters(ada), "score=43 likes=1 followers=0 wins=0 loses=0 clicks=1");
    // Bob follows ada once more so that there is an entry to remove when her count is forced to 0.
    ASSERT_EQ(write(&bob, {{b("following") + "/" + ada.uid, "u"}, {a("followers"), inc(1)}}), 200);
    // Unfollowing from 0 is refused; the app then removes the entry alone.
    ASSERT_EQ(f.db("PUT", "/" + a("followers"), &boss, "0").status, 200);
    // The step would take the count from 0 to -1.
    EXPECT_EQ(write(&bob, {{b("following") + "/" + ada.uid, nullptr}, {a("followers"), inc(-1)}}),
              401);
    // The same removal was refused above, when ada's count stood at 1; it passes now because there
    // is nothing left to step down.
    EXPECT_EQ(write(&bob, {{b("following") + "/" + ada.uid, nullptr}}), 200);
}

TEST_F(PlayerRulesTest, DeletingAnAccountTakesItsRecordsAndItsFollows) {
    // Ada's follow and like bring bob to followers 1, likes 1 and score 13, the state that the
    // deletion is measured against.
    ASSERT_EQ(write(&ada, {{a("following") + "/" + bob.uid, "u"}, {b("followers"), inc(1)}}), 200);
    ASSERT_EQ(write(&ada, like(ada, bob)), 200);
    // The maintainer fills in places the steps above do not reach, so that the deletion has
    // something to remove there. The last entry puts ada into bob's list without a follower step,
    // which the rules would refuse to bob.
    ASSERT_EQ(f.db("PATCH", "/", &boss,
                   Value{{"avatars/" + ada.uid, "look"},
                         {"messages/" + ada.uid + "/m1", {{"subject", "hi"}}},
                         {b("following") + "/" + ada.uid, "Ada"}}
                       .dump())
                  .status,
              200);
    // A wrong password changes nothing.
    Reply wrong = f.accounts("delete", {{"idToken", ada.idToken}, {"password", "not-it"}});
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.error(), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(f.db("GET", "/users/" + ada.uid + "/username", &boss).text, "\"u\"");

    Reply done = f.accounts("delete", {{"idToken", ada.idToken}, {"password", "secret1"}});
    ASSERT_EQ(done.status, 200) << done.text;
    // Each of these holds something under ada's id by now: users and scripts from SetUp(), likes
    // from her like, avatars and messages from the maintainer's write. A path with nothing stored
    // reads as null.
    for (const std::string top : {"users", "avatars", "scripts", "messages", "likes"})
        EXPECT_EQ(f.db("GET", "/" + top + "/" + ada.uid, &boss).text, "null") << top;
    // Ada's follow is undone, so bob's followers go from 1 back to 0. Her like is not: its record
    // is gone, but bob keeps the like and its 3 points, 10 + 3 = 13.
    EXPECT_EQ(counters(bob), "score=13 likes=1 followers=0 wins=0 loses=0 clicks=0");
    // Bob's list keeps the id, which names nobody now; the token and the password are gone.
    EXPECT_EQ(f.db("GET", "/" + b("following") + "/" + ada.uid, &bob).text, "\"Ada\"");
    EXPECT_EQ(f.db("GET", "/users/" + bob.uid, &ada).status, 401);
    // This is the password that the deletion accepted a moment ago, so the 400 comes from the
    // missing account and not from a wrong password.
    EXPECT_EQ(
        f.accounts("signInWithPassword",
                   {{"email", ada.email}, {"password", "secret1"}, {"returnSecureToken", true}})
            .status,
        400);
}

}  // namespace
}  // namespace quorin
