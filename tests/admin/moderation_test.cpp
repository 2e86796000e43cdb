// Moderation through quorin-admin against a real server: disabling, enabling and deleting an
// account, ending its sessions, removing a script, a job and a message, and the log of who
// did each of these.

#include "adminfixture.h"

namespace quorin::test {
namespace {

// Drives the moderation commands of quorin-admin as a maintainer and checks each effect from
// outside: through sign-ins and refreshes, through reads of the tree and through the command's own
// listings. The fixture adds Bob, the account acted upon, to the server that AdminFixture sets up.
// signIn() starts a new session for him, while refresh() and his database reads use the tokens
// from his sign-up, so a test can tell ended sessions from a blocked account. Exit code 0 stands
// for done, 1 for refused or failed and 2 for a missing confirmation.
class ModerationTest : public AdminFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the sign-up below needs its running server.
        AdminFixture::SetUp();
        bob = server.signUp("bob@quorin.test", "bob-pass-1");
    }
    Reply signIn(const std::string& password) {
        return server.accounts("signInWithPassword",
                               Value{{"email", bob.email}, {"password", password}});
    }
    Reply refresh() {
        return server.request("POST", "/v1/token",
                              "grant_type=refresh_token&refresh_token=" + enc(bob.refreshToken),
                              "application/x-www-form-urlencoded");
    }
    TestUser bob;
};

TEST_F(ModerationTest, ADisabledAccountLosesItsSessionsAndCannotSignInUntilEnabled) {
    AdminRun r = admin({"disable-account", bob.uid});
    ASSERT_EQ(r.code, 0) << r.err;
    // Bob's ID token was issued before the command, so this shows that disabling takes effect on
    // tokens already handed out and does not wait for the next sign-in.
    EXPECT_EQ(server.db("GET", "/users/" + bob.uid, &bob).status, 401);
    EXPECT_EQ(refresh().error(), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(signIn("bob-pass-1").error(), "USER_DISABLED");
    // Only the right password learns that the account is disabled.
    EXPECT_EQ(signIn("wrong-pass").error(), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_NE(
        admin({"list-accounts"}).out.find(bob.uid + "  bob@quorin.test  DISABLED  unverified"),
        std::string::npos);

    ASSERT_EQ(admin({"enable-account", bob.uid}).code, 0);
    // The old password works again, so disabling kept the stored credentials.
    EXPECT_EQ(signIn("bob-pass-1").status, 200);
}

TEST_F(ModerationTest, EndingSessionsSignsEveryDeviceOut) {
    ASSERT_EQ(admin({"end-sessions", bob.uid}).code, 0);
    EXPECT_EQ(server.db("GET", "/users/" + bob.uid, &bob).status, 401);
    EXPECT_EQ(refresh().error(), "INVALID_REFRESH_TOKEN");
    // Unlike a disabled account, this one can sign in again at once; only the earlier tokens are
    // dead.
    EXPECT_EQ(signIn("bob-pass-1").status, 200);
}

TEST_F(ModerationTest, DeletingAnAccountNeedsConfirmationAndTakesItsRecords) {
    // Gives Bob a record in the tree, so that the check for an empty node after the deletion has
    // something to prove.
    put("/users/" + bob.uid + "/score", 5);
    AdminRun unconfirmed = admin({"delete-account", bob.uid});
    // Without --yes the command stops with code 2, and the sign-in below shows that the account
    // was left alone.
    EXPECT_EQ(unconfirmed.code, 2);
    EXPECT_EQ(signIn("bob-pass-1").status, 200);

    ASSERT_EQ(admin({"delete-account", bob.uid, "--yes"}).code, 0);
    EXPECT_EQ(signIn("bob-pass-1").error(), "INVALID_LOGIN_CREDENTIALS");
    // A node that does not exist reads as a null Value, so this means that nothing is left under
    // Bob's id.
    EXPECT_EQ(tree("/users/" + bob.uid), Value());
    AdminRun again = admin({"delete-account", bob.uid, "--yes"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("no account with the id"), std::string::npos) << again.err;
}

TEST_F(ModerationTest, ContentIsRemovedByItsKeysAndNothingElse) {
    // Spam has an entry in both smallData and largeData, and one remove-script has to take both.
    // Keep shares its parent with Spam and shows that the removal goes no further.
    put("/scripts/" + bob.uid + "/smallData/Rigging/Spam", Value{{"public", true}});
    put("/scripts/" + bob.uid + "/largeData/Rigging/Spam", Value{{"command", "print(1)"}});
    put("/scripts/" + bob.uid + "/smallData/Rigging/Keep", Value{{"public", true}});
    put("/jobs/-Job1", Value{{"title", "scam"}});
    put("/jobs/-Job2", Value{{"title", "real"}});
    put("/messages/" + bob.uid + "/-M1", Value{{"subject", "abuse"}});

    ASSERT_EQ(admin({"remove-script", bob.uid, "Rigging", "Spam"}).code, 0);
    ASSERT_EQ(admin({"remove-job", "-Job1"}).code, 0);
    ASSERT_EQ(admin({"remove-message", bob.uid, "-M1"}).code, 0);
    // The largeData branch is gone altogether, because its only entry was removed and a node
    // without children does not stay in the tree.
    EXPECT_EQ(tree("/scripts/" + bob.uid).dump(),
              R"({"smallData":{"Rigging":{"Keep":{"public":true}}}})");
    EXPECT_EQ(tree("/jobs").dump(), R"({"-Job2":{"title":"real"}})");
    EXPECT_EQ(tree("/messages/" + bob.uid), Value());

    // A name is one key: "a/b" cannot reach another node.
    AdminRun sneaky = admin({"remove-job", "-Job2/title"});
    EXPECT_EQ(sneaky.code, 1);
    EXPECT_EQ(tree("/jobs").dump(), R"({"-Job2":{"title":"real"}})");
}

TEST_F(ModerationTest, OnlyMaintainersModerateAndTheLogSaysWhoDidWhat) {
    // Runs the command with Bob's login in place of the maintainer's. The target is the
    // maintainer, an account that exists, so the refusal is about who asks.
    AdminRun refused = admin({"disable-account", maintainer.uid}, bob.email, "bob-pass-1\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Permission denied"), std::string::npos) << refused.err;
    EXPECT_EQ(admin({"disable-account", maintainer.uid}).code, 1) << "not oneself";

    ASSERT_EQ(admin({"disable-account", bob.uid}).code, 0);
    // No such job exists, yet the command succeeds and the log below still has an entry for it.
    ASSERT_EQ(admin({"remove-job", "-Nothing"}).code, 0);
    AdminRun log = admin({"moderation-log"});
    ASSERT_EQ(log.code, 0) << log.err;
    const std::string m = ServerFixture::kMaintainerEmail;
    const auto job = log.out.find(m + "  remove-job  jobs/-Nothing"),
               disable = log.out.find(m + "  disable  " + bob.uid + "  (bob@quorin.test)");
    // Both positions must be known to be real before they are compared: npos is the largest value,
    // so a missing disable entry would satisfy the order check by itself.
    EXPECT_NE(job, std::string::npos) << log.out;
    EXPECT_NE(disable, std::string::npos) << log.out;
    EXPECT_LT(job, disable) << "newest first";
}

TEST_F(ModerationTest, AccountsAreListedInPages) {
    AdminRun first = admin({"list-accounts", "--limit", "1"});
    ASSERT_EQ(first.code, 0) << first.err;
    const auto more = first.out.find("(more: --after ");
    ASSERT_NE(more, std::string::npos) << first.out;
    // The 15 is the length of "(more: --after ", so the text starts right behind it and runs up to
    // the bracket. With the marker at 40 and the bracket at 58, the length is 58 - 40 - 15 = 3.
    const std::string after = first.out.substr(more + 15, first.out.find(')', more) - more - 15);
    AdminRun second = admin({"list-accounts", "--after", after, "--limit", "5"});
    EXPECT_EQ(second.out.find("(more"), std::string::npos);
    // The first page prints one account and the "more" line, the second page the remaining
    // account: 2 + 1 = 3 lines. The two accounts are the maintainer and Bob.
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n') +
                  std::count(second.out.begin(), second.out.end(), '\n'),
              3)
        << first.out << second.out;  // two accounts and one "more" line
}

}  // namespace
}  // namespace quorin::test
