// The project's access rules as the server enforces them, over HTTP: two users and a
// maintainer, who may read and write what, the counter steps others may make, the hidden
// fields, the command halves of scripts, inboxes, jobs and the shared sets. A refused write
// writes nothing, also when part of it would have been allowed.

#include <gtest/gtest.h>

#include "serverfixture.h"

namespace quorin {
namespace {

using test::inc;
using test::Reply;
using test::ServerFixture;
using test::TestUser;

// Signs up a maintainer and two users, seeds one tree keyed by their uids, and sends requests as
// each of them, comparing the status or the whole answer with what is expected. as() reports just
// the status and read() adds the text, which lets tables of cases be checked in one loop. The
// write cases run in order against the same tree, so the values read at their end depend on the
// accepted writes before them.
class RulesMatrixTest : public ::testing::Test {
protected:
    // The tree is built after the sign-ups because its keys are the uids the server hands out.
    // signUp also confirms the maintainer's address, without which the account lacks the role and
    // the write at the root would be refused.
    void SetUp() override {
        boss = f.signUp(ServerFixture::kMaintainerEmail);
        ada = f.signUp("ada@quorin.test");
        bob = f.signUp("bob@quorin.test");
        Value user = {{"username", "u"}, {"email", "e"},
                      {"phone", "p"},    {"score", 10},
                      {"likes", 0},      {"followers", 0},
                      {"wins", 0},       {"loses", 0},
                      {"title", ""},     {"following", {{"x", "X"}}}};
        Value small = {{"public", true}, {"clicks", 0}, {"publicClicks", 0}, {"type", "python"}};
        // Differs from the public entry in the one flag set below, which decides whether others
        // may read the script's command half.
        Value hiddenSmall = small;
        hiddenSmall["public"] = false;
        Value tree = {
            {"users", {{ada.uid, user}, {bob.uid, user}}},
            {"avatars", {{ada.uid, "look"}}},
            {"scripts",
             {{ada.uid,
               {{"smallData", {{"Cat", {{"pub", small}, {"priv", hiddenSmall}}}}},
                {"largeData",
                 {{"Cat",
                   {{"pub", {{"command", "print(1)"}}}, {"priv", {{"command", "print(2)"}}}}}}},
                {"smallDefault", {{"Def", {{"tool", small}}}}},
                {"largeDefault", {{"Def", {{"tool", {{"command", "print(3)"}}}}}}}}}}},
            {"messages", {{ada.uid, {{"m1", {{"subject", "s"}, {"read", false}}}}}}},
            {"jobs", {{"j1", {{"title", "t"}}}}},
            {"general", {{"jobsClicked", 0}}},
            {"defaultScripts", {{"smallData", {{"Def", {{"tool", small}}}}}}},
            {"primeset",
             {{"smallData", {{"s", {{"clicks", 0}}}}}, {"largeData", {{"s", {{"command", "x"}}}}}}},
        };
        // print=silent asks for an answer without a body, hence 204. A fatal failure in SetUp
        // keeps the test body from running on an empty tree.
        ASSERT_EQ(f.db("PUT", "/", &boss, tree.dump(), "print=silent").status, 204);
    }

    // "<status>" or "<status> <answer>" for reads, so that hidden fields show.
    std::string as(const TestUser* who, const std::string& method, const std::string& path,
                   const Value& body = nullptr) {
        // An empty path stands for the root, used by updates whose keys are whole paths. GET and
        // DELETE send no body, since the default null would otherwise go out as the text "null".
        Reply r = f.db(method, path.empty() ? "/" : path, who,
                       method == "GET" || method == "DELETE" ? "" : body.dump());
        return std::to_string(r.status);
    }
    // A 200 is followed by the raw answer text, another status by the message taken out of the
    // error answer, as in "401 Permission denied".
    std::string read(const TestUser* who, const std::string& path, const std::string& query = "") {
        Reply r = f.db("GET", path, who, "", query);
        return std::to_string(r.status) + " " + (r.status == 200 ? r.text : r.error());
    }

    ServerFixture f;
    TestUser boss, ada, bob;
};

TEST_F(RulesMatrixTest, ReadsFollowTheTableAndHideEmailAndPhone) {
    const std::string a = "/users/" + ada.uid;
    // The texts are compared whole, so a missing or extra field fails as well as a wrong value;
    // keys are expected in alphabetical order without blanks.
    const std::string shownToOthers =
        R"j({"followers":0,"following":{"x":"X"},"likes":0,"loses":0,"score":10,"title":"","username":"u","wins":0})j";
    const std::string shownToOwner =
        R"j({"email":"e","followers":0,"following":{"x":"X"},"likes":0,"loses":0,"phone":"p","score":10,"title":"","username":"u","wins":0})j";
    EXPECT_EQ(read(&bob, a), "200 " + shownToOthers);
    EXPECT_EQ(read(&ada, a), "200 " + shownToOwner);
    EXPECT_EQ(read(&boss, a), "200 " + shownToOwner);
    // Asking for a hidden field by its own path is refused outright, whereas a read of the record
    // above it succeeds and leaves the field out.
    EXPECT_EQ(read(&bob, a + "/email"), "401 Permission denied");
    EXPECT_EQ(read(&bob, a + "/phone"), "401 Permission denied");
    EXPECT_EQ(read(&ada, a + "/email"), "200 \"e\"");
    EXPECT_EQ(read(nullptr, a), "401 Permission denied");

    // Query answers and shallow answers leave the hidden fields out as well.
    Reply board = f.db("GET", "/users", &bob, "", "orderBy=%22score%22&limitToLast=50");
    ASSERT_EQ(board.status, 200);
    const Value rows = board.json();
    // One answer mixes both views: the hiding is decided row by row, against the user who asks.
    EXPECT_FALSE(rows[ada.uid].contains("email") || rows[ada.uid].contains("phone")) << board.text;
    EXPECT_TRUE(rows[bob.uid].contains("email") && rows[bob.uid].contains("phone"))
        << board.text;  // his own
    EXPECT_EQ(
        read(&bob, a, "shallow=true"),
        R"j(200 {"followers":true,"following":true,"likes":true,"loses":true,"score":true,"title":true,"username":true,"wins":true})j");

    struct Case {
        const TestUser* who;
        std::string path, expected;
    };
    const std::string s = "/scripts/" + ada.uid;
    // Others may read the command of the public script but neither that of the private one nor
    // largeData as a whole: a grant further down does not open the node above. Bob's 401 at the
    // root follows the same rule, as /jobs and /primeset beneath it are open to him.
    const std::vector<Case> cases = {
        {&bob, s + "/smallData", "200"},
        {&bob, s + "/largeData/Cat/pub", "200"},
        {&bob, s + "/largeData/Cat/pub/command", "200"},
        {&bob, s + "/largeData/Cat/priv", "401"},
        {&bob, s + "/largeData", "401"},
        {&ada, s + "/largeData/Cat/priv", "200"},
        {&bob, s + "/largeDefault/Def/tool", "200"},
        {&bob, "/messages/" + ada.uid, "401"},
        {&ada, "/messages/" + ada.uid, "200"},
        {&boss, "/messages/" + ada.uid, "200"},
        {&bob, "/avatars/" + ada.uid, "200"},
        {&bob, "/jobs", "200"},
        {&bob, "/general/jobsClicked", "200"},
        {&bob, "/defaultScripts", "200"},
        {&bob, "/primeset", "200"},
        {&bob, "/", "401"},
        {&boss, "/", "200"},
        {nullptr, "/jobs", "401"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.who, c.path).substr(0, 3), c.expected)
            << (c.who ? c.who->email : "nobody") << " " << c.path;
    }
}

// The cases share one tree and change it as they go, so their order matters: /jobs/j2 must be
// added before ada's refused delete and bob's accepted one, and the sums at the end build on the
// accepted steps.
TEST_F(RulesMatrixTest, WritesFollowTheTable) {
    // These begin with a slash for use as request paths. Keys inside a multi-path update have
    // none, so substr(1) turns "/users/U" into "users/U".
    const std::string a = "/users/" + ada.uid;
    const std::string s = "/scripts/" + ada.uid;
    const std::string m = "/messages/" + ada.uid;
    const Value welcome = {{"subject", "Welcome to the Quorin!"},
                           {"from", "Velmora"},
                           {"senderID", ""},
                           {"content", "hi"},
                           {"read", false}};
    // The time is the dialect's timestamp placeholder, filled in by the server. The poster is a
    // parameter because deleting j2 later depends on whose uid it holds.
    auto job = [](const std::string& poster) {
        return Value{{"title", "Animator"}, {"company", ""},
                     {"rate", ""},          {"location", ""},
                     {"content", ""},       {"website", ""},
                     {"poster", poster},    {"posted", {{".sv", "timestamp"}}}};
    };
    struct Case {
        const TestUser* who;
        std::string method, path;
        Value body;
        std::string expected;
    };
    // A step on another user's counter passes only together with its counterpart. Following takes
    // bob's own entry for ada and followers +1 in one update; unfollowing takes that entry set to
    // null, which deletes it, and -1. A like takes likes +1, score +3 and the entry under likes/;
    // without the entry, or with either step alone, the answer is 401. Running a public script
    // takes its publicClicks +1, the owner's score +3 and the runner's own publicClicks +1.
    const std::vector<Case> cases = {
        // The owner writes the record; others only the app's counter steps.
        {&ada, "PATCH", a, {{"title", "Rigger"}}, "200"},
        {&bob, "PATCH", a, {{"title", "Hacked"}}, "401"},
        {&bob, "PUT", a + "/username", "x", "401"},
        // A follower counts only with the follow list's entry, in the same write.
        {&bob, "PATCH", "", {{a.substr(1) + "/followers", inc(1)}}, "401"},
        {&bob,
         "PATCH",
         "",
         {{"users/" + bob.uid + "/following/" + ada.uid, "u"},
          {a.substr(1) + "/followers", inc(1)}},
         "200"},
        {&bob,
         "PATCH",
         "",
         {{"users/" + bob.uid + "/following/" + ada.uid, nullptr},
          {a.substr(1) + "/followers", inc(-1)}},
         "200"},
        {&bob, "PATCH", "", {{a.substr(1) + "/followers", inc(2)}}, "401"},
        {&bob, "PUT", a + "/followers", 1, "401"},
        {&bob,
         "PATCH",
         "",
         {{a.substr(1) + "/likes", inc(1)}, {a.substr(1) + "/score", inc(3)}},
         "401"},
        {&bob,
         "PATCH",
         "",
         {{a.substr(1) + "/likes", inc(1)},
          {a.substr(1) + "/score", inc(3)},
          {"likes/" + bob.uid + "/" + ada.uid, true}},
         "200"},
        {&bob, "PATCH", "", {{a.substr(1) + "/likes", inc(1)}}, "401"},
        {&bob, "PATCH", "", {{a.substr(1) + "/score", inc(3)}}, "401"},
        {&bob, "PATCH", "", {{a.substr(1) + "/score", inc(4)}}, "401"},
        {&bob, "PATCH", "", {{a.substr(1) + "/wins", inc(1)}}, "401"},
        {&bob,
         "PATCH",
         "",
         {{a.substr(1) + "/wins", inc(1)}, {"users/" + bob.uid + "/loses", inc(1)}},
         "401"},
        {&bob, "PATCH", "", {{a.substr(1) + "/loses", inc(1)}}, "401"},
        {&bob, "PATCH", "", {{a.substr(1) + "/loses", inc(-1)}}, "401"},
        {&bob, "PUT", a + "/following/y", "Y", "401"},
        {&ada, "PUT", a + "/following/y", "Y", "401"},
        {&ada, "DELETE", a + "/following/x", nullptr, "200"},
        // Every field has a type and a size bound (a profile text at most 10,000 characters).
        {&ada, "PUT", a + "/description", std::string(10000, 'd'), "200"},
        {&ada, "PUT", a + "/description", std::string(10001, 'd'), "401"},
        {&ada, "PUT", a + "/score", "ten", "401"},
        {&ada, "PUT", s + "/smallData/Cat/pub/public", "yes", "401"},
        {&bob, "PUT", "/avatars/" + ada.uid, "mine", "401"},
        {&ada, "PUT", "/avatars/" + ada.uid, "new look", "200"},
        // Scripts: the owner; others only publicClicks +1 of a public script, with the owner's
        // 3 points and the runner's own publicClicks.
        {&bob, "PATCH", "", {{s.substr(1) + "/smallData/Cat/pub/publicClicks", inc(1)}}, "401"},
        {&bob,
         "PATCH",
         "",
         {{s.substr(1) + "/smallData/Cat/pub/publicClicks", inc(1)},
          {a.substr(1) + "/score", inc(3)},
          {"users/" + bob.uid + "/publicClicks", inc(1)}},
         "200"},
        {&bob, "PATCH", "", {{s.substr(1) + "/smallData/Cat/priv/publicClicks", inc(1)}}, "401"},
        {&bob, "PATCH", "", {{s.substr(1) + "/smallData/Cat/pub/clicks", inc(1)}}, "401"},
        {&bob, "PUT", s + "/largeData/Cat/pub/command", "rm -rf", "401"},
        {&ada, "PUT", s + "/largeData/Cat/new", {{"command", "c"}, {"type", "python"}}, "200"},
        // Inboxes: maintainers send; the owner keeps the welcome, the read flag and deleting.
        {&bob, "POST", m, welcome, "401"},
        {&boss, "POST", m, {{"subject", "News"}, {"from", "Velmora"}, {"read", false}}, "200"},
        {&ada, "POST", m, welcome, "200"},
        {&ada, "POST", m, {{"subject", "Fake"}, {"from", "Velmora"}, {"senderID", ""}}, "401"},
        {&ada, "PUT", m + "/m1/read", true, "200"},
        {&ada, "PUT", m + "/m1/subject", "changed", "401"},
        {&ada, "DELETE", m + "/m1", nullptr, "200"},
        // Jobs: anyone adds one with its poster and time; only the poster removes it.
        {&bob, "POST", "/jobs", {{"title", "Animator"}}, "401"},
        {&bob, "PUT", "/jobs/j2", job(bob.uid), "200"},
        {&ada, "DELETE", "/jobs/j2", nullptr, "401"},
        {&bob, "DELETE", "/jobs/j2", nullptr, "200"},
        {&bob, "PUT", "/jobs/j1/title", "mine now", "401"},
        {&bob, "DELETE", "/jobs/j1", nullptr, "401"},
        {&bob, "PATCH", "", {{"general/jobsClicked", inc(1)}}, "200"},
        {&bob, "PATCH", "", {{"general/jobsClicked", inc(5)}}, "401"},
        // The shared sets: maintainers; anyone a primeset click.
        {&bob, "PUT", "/defaultScripts/smallData/Def/tool/type", "mel", "401"},
        {&boss, "PUT", "/defaultScripts/smallData/Def/tool/type", "mel", "200"},
        {&bob, "PATCH", "", {{"primeset/smallData/s/clicks", inc(1)}}, "200"},
        {&bob, "PATCH", "", {{"primeset/smallData/s/clicks", inc(2)}}, "401"},
        {&bob, "PUT", "/primeset/largeData/s/command", "x2", "401"},
        {&boss, "PUT", "/primeset/largeData/s/command", "x2", "200"},
        {nullptr, "PATCH", "", {{"general/jobsClicked", inc(1)}}, "401"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(as(c.who, c.method, c.path, c.body), c.expected)
            << (c.who ? c.who->email : "nobody") << " " << c.method << " " << c.path << " "
            << c.body.dump();
    }
    // One accepted follow and one accepted unfollow: 0 + 1 - 1 = 0.
    EXPECT_EQ(read(&ada, a + "/followers"), "200 0");
    // Two accepted writes raise it by 3 each, the like and the run of the public script: 10 + 3 +
    // 3 = 16. A refused step that still got through would show here as a higher number.
    EXPECT_EQ(read(&ada, a + "/score"), "200 16");
    EXPECT_EQ(read(&ada, a + "/title"), "200 \"Rigger\"");
    EXPECT_EQ(read(&ada, s + "/smallData/Cat/pub/publicClicks"), "200 1");
}

TEST_F(RulesMatrixTest, ARefusedWriteWritesNoneOfItsPaths) {
    const std::string a = "users/" + ada.uid;
    // The maintainer's read covers the whole tree, hidden fields included, so comparing its text
    // before and after finds a change at any path, not just the two in the update.
    const std::string before = f.db("GET", "/", &boss).text;
    // The counter step alone would be allowed; with the title beside it nothing is written.
    Value update = {{a + "/followers", inc(1)}, {a + "/title", "x"}};
    EXPECT_EQ(as(&bob, "PATCH", "", update), "401");
    EXPECT_EQ(f.db("GET", "/", &boss).text, before);
}

// Bob's idToken stays the same throughout, so each change of his access comes from the role and
// not from a new sign-in. Granting and withdrawing are both checked, with a read of the root as
// the probe.
TEST_F(RulesMatrixTest, AMaintainerGivenTheRoleReadsAndWritesEverything) {
    EXPECT_EQ(read(&bob, "/").substr(0, 3), "401");
    Reply r = f.accounts("setMaintainer",
                         {{"idToken", ada.idToken}, {"email", bob.email}, {"maintainer", true}});
    EXPECT_EQ(r.status, 403) << r.text;  // only maintainers give the role
    r = f.accounts("setMaintainer",
                   {{"idToken", boss.idToken}, {"email", bob.email}, {"maintainer", true}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["maintainer"], true);
    // The role is a property of the account: it holds for the tokens it already has.
    EXPECT_EQ(read(&bob, "/").substr(0, 3), "200");
    // The write test refuses bob this same field with 401 while he has no role.
    EXPECT_EQ(as(&bob, "PUT", "/users/" + ada.uid + "/title", "set by a maintainer"), "200");
    r = f.accounts("setMaintainer",
                   {{"idToken", boss.idToken}, {"email", bob.email}, {"maintainer", false}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(read(&bob, "/").substr(0, 3), "401");
}

}  // namespace
}  // namespace quorin
