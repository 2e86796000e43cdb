// Several account stores on one PostgreSQL database, as several servers run them: what one
// of them writes holds on all of them at once, and limits count for all of them together.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../pg/pgcluster.h"
#include "accounts/accountstore.h"
#include "accounts_fixture.h"

namespace quorin {
namespace {

using testing::TempDir;
using testing::TestClock;

template <typename T>
std::string outcome(const Result<T>& r) {
    return r.ok() ? "ok" : r.status().message();
}

// Three stores on one new database, with one clock and one outbox folder between them. Tests reach
// them as servers[0] to servers[2].
class SharedAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        QUORIN_NEED_POSTGRES();
        std::string why;
        database = testing::sharedPgCluster().freshDatabase(&why);
        ASSERT_FALSE(database.empty()) << why;
        for (int i = 0; i < 3; ++i) {
            auto s = AccountStore::open(options());
            ASSERT_TRUE(s.ok()) << s.status().toString();
            servers.push_back(std::move(s).value());
        }
    }
    AccountStoreOptions options() {
        AccountStoreOptions o = testing::testOptions(dir.path(), clock);
        // testOptions names an SQLite file; it is cleared so that the PostgreSQL database is the
        // only place named for the accounts.
        o.file.clear();
        o.postgres = database;
        o.postgresPassword = testing::sharedPgCluster().password();
        o.hashThreads = 2;
        // Room for every caller of the threaded tests, at most ten per server, so that no busy
        // answer disturbs their exact counts.
        o.hashQueueLength = 64;
        return o;
    }

    std::string database;
    TempDir dir;
    TestClock clock;
    // Declared last and so destroyed first: the stores' clock function refers to the clock member
    // above.
    std::vector<std::unique_ptr<AccountStore>> servers;
};

TEST_F(SharedAccounts, ASessionEndedOnOneServerEndsOnEveryServer) {
    AccountStore &a = *servers[0], &b = *servers[1], &c = *servers[2];
    const AccountSession phone = a.signUp("ada@example.com", "secret1").value();
    const AccountSession laptop = b.signIn("ada@example.com", "secret1").value();
    // Checked (and so possibly kept) on every server before it ends.
    for (auto& s : servers) ASSERT_EQ(outcome(s->verifyIdToken(phone.idToken)), "ok");
    // Signed out on a server that issued neither session, so the other two can learn of it only
    // through what they share.
    ASSERT_TRUE(c.signOut(phone.idToken).ok());
    for (auto& s : servers) {
        EXPECT_EQ(outcome(s->verifyIdToken(phone.idToken)), "INVALID_ID_TOKEN");
        EXPECT_EQ(outcome(s->refresh(phone.refreshToken)), "INVALID_REFRESH_TOKEN");
        // The account's other session goes on: signing out ends one session, not all of them.
        EXPECT_EQ(outcome(s->verifyIdToken(laptop.idToken)), "ok");
    }
    // A maintainer's disabling on one server ends the rest.
    ASSERT_TRUE(a.setDisabled(laptop.account.uid, true).ok());
    EXPECT_EQ(outcome(b.verifyIdToken(laptop.idToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(outcome(c.signIn("ada@example.com", "secret1")), "USER_DISABLED");
}

TEST_F(SharedAccounts, GuessesSpreadOverServersAreThrottledAsOne) {
    servers[0]->signUp("ada@example.com", "secret1").value();
    // In turn: three free failures in all, then the source waits, whichever server it asks.
    std::string line;
    // The servers asked are 0, 1, 2, 0, 1. With a count of its own, server 0 would have seen one
    // failure before the fourth guess and would check it. The clock stands still, so the wait does
    // not run out.
    for (int i = 0; i < 5; ++i)
        line += outcome(servers[static_cast<std::size_t>(i % 3)]->signIn(
                    "ada@example.com", "wrong" + std::to_string(i), "203.0.113.9")) +
                " ";
    EXPECT_EQ(line,
              "INVALID_LOGIN_CREDENTIALS INVALID_LOGIN_CREDENTIALS INVALID_LOGIN_CREDENTIALS "
              "TOO_MANY_ATTEMPTS_TRY_LATER TOO_MANY_ATTEMPTS_TRY_LATER ");

    // At once: 30 guesses from one source over three servers; exactly maxFailedSignIns of
    // them are checked (no delays here, so only the count limits them).
    servers.clear();
    // Opened again on the same database, so the account signed up above is still there.
    for (int i = 0; i < 3; ++i) {
        AccountStoreOptions o = options();
        o.freeFailedSignIns = 10;
        o.maxFailedSignIns = 10;
        servers.push_back(AccountStore::open(o).value());
    }
    std::mutex m;
    std::map<std::string, int> answers;
    std::vector<std::thread> guessers;
    for (int i = 0; i < 30; ++i)
        guessers.emplace_back([&, i] {
            // A source address not used above, so its count starts at zero. Each server gets ten
            // guesses, so separate counts would let all 30 through.
            const std::string o = outcome(servers[static_cast<std::size_t>(i % 3)]->signIn(
                "ada@example.com", "guess" + std::to_string(i), "198.51.100.1"));
            // Taken only after the sign-in has answered, so the guesses themselves overlap.
            std::lock_guard lock(m);
            ++answers[o];
        });
    for (auto& t : guessers) t.join();
    EXPECT_EQ(answers, (std::map<std::string, int>{{"INVALID_LOGIN_CREDENTIALS", 10},
                                                   {"TOO_MANY_ATTEMPTS_TRY_LATER", 20}}));
}

TEST_F(SharedAccounts, OneAddressSignedUpOnTwoServersAtOnceMakesOneAccount) {
    std::atomic<int> made{0}, refused{0};
    std::vector<std::thread> threads;
    // Two threads on each of three servers, so the race runs both inside one store and between
    // stores.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&, i] {
            const std::string o = outcome(
                servers[static_cast<std::size_t>(i % 3)]->signUp("Bob@Example.com", "secret1"));
            (o == "ok" ? made : refused)++;
            // The refused counter takes every answer but "ok"; this line makes sure that each one
            // is EMAIL_EXISTS.
            EXPECT_TRUE(o == "ok" || o == "EMAIL_EXISTS") << o;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(refused.load(), 5);
}

TEST_F(SharedAccounts, ADatabaseThatStopsAnswersUnavailableUntilItIsBack) {
    AccountStore& a = *servers[0];
    const AccountSession s = a.signUp("ada@example.com", "secret1").value();
    // Checked once before the stop, so a result kept from this call must not answer for the
    // database while it is down.
    ASSERT_EQ(outcome(a.verifyIdToken(s.idToken)), "ok");
    auto& cluster = testing::sharedPgCluster();
    ASSERT_TRUE(cluster.stopServer());
    // All three calls are made while the list is built, before the first pass of the loop.
    for (const Status& st : {a.check(), a.verifyIdToken(s.idToken).status(),
                             a.signIn("ada@example.com", "secret1").status()}) {
        // EXPECT rather than ASSERT: returning here would skip startServer and leave the shared
        // cluster stopped for later tests.
        EXPECT_EQ(st.code(), Status::Code::Unavailable) << st.toString();
        EXPECT_NE(st.message().find("PostgreSQL"), std::string::npos) << st.toString();
    }
    ASSERT_TRUE(cluster.startServer());
    EXPECT_TRUE(a.check().ok()) << a.check().toString();
    // The same store object and the same token work again, without a new open or sign-in.
    EXPECT_EQ(outcome(a.verifyIdToken(s.idToken)), "ok");
    // This server made no call during the outage, so here it meets the restarted database for the
    // first time.
    EXPECT_EQ(outcome(servers[1]->signIn("ada@example.com", "secret1")), "ok");
}

}  // namespace
}  // namespace quorin
