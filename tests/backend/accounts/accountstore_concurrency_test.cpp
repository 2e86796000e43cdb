#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "accounts/accountstore.h"
#include "accounts_fixture.h"

namespace quorin {
namespace {

using testing::TempDir;
using testing::TestClock;

std::map<std::string, int> tally(const std::vector<std::string>& outcomes) {
    std::map<std::string, int> t;
    for (const auto& o : outcomes) ++t[o];
    return t;
}

template <typename F>
std::vector<std::string> inThreads(int n, F f) {
    std::vector<std::string> outcomes(static_cast<std::size_t>(n));
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] { outcomes[static_cast<std::size_t>(i)] = f(i); });
    for (auto& t : threads) t.join();
    return outcomes;
}

template <typename T>
std::string outcome(const Result<T>& r) {
    return r.ok() ? "ok" : r.status().message();
}

TEST(AccountStoreConcurrency, ConcurrentGuessesCannotPassTheLimit) {
    TempDir dir;
    TestClock clock;
    auto store = AccountStore::open(testing::testOptions(dir.path(), clock)).value();
    ASSERT_TRUE(store->signUp("ada@example.com", "secret1").ok());
    const auto outcomes =
        inThreads(24, [&](int) { return outcome(store->signIn("ada@example.com", "guess!")); });
    EXPECT_EQ(tally(outcomes), (std::map<std::string, int>{{"INVALID_PASSWORD", 10},
                                                           {"TOO_MANY_ATTEMPTS_TRY_LATER", 14}}));
}

TEST(AccountStoreConcurrency, OneAddressInManyLetterCasesMakesOneAccount) {
    TempDir dir;
    TestClock clock;
    auto store = AccountStore::open(testing::testOptions(dir.path(), clock)).value();
    const auto outcomes = inThreads(8, [&](int i) {
        std::string email = "ada@example.com";
        for (std::size_t c = 0; c < 8; ++c)
            if (i & (1 << (c % 3))) email[c] = static_cast<char>(std::toupper(email[c]));
        return outcome(store->signUp(email, "secret1"));
    });
    EXPECT_EQ(tally(outcomes), (std::map<std::string, int>{{"EMAIL_EXISTS", 7}, {"ok", 1}}));
}

TEST(AccountStoreConcurrency, SessionsOfManyUsersAtOnce) {
    TempDir dir;
    TestClock clock;
    auto store = AccountStore::open(testing::testOptions(dir.path(), clock)).value();
    const auto outcomes = inThreads(12, [&](int i) -> std::string {
        const std::string email = "user" + std::to_string(i) + "@example.com";
        auto up = store->signUp(email, "secret1");
        if (!up.ok()) return up.status().message();
        for (int round = 0; round < 5; ++round) {
            auto in = store->signIn(email, "secret1");
            if (!in.ok()) return in.status().message();
            auto claims = store->verifyIdToken(in->idToken);
            if (!claims.ok() || claims->uid != up->account.uid) return "wrong claims";
            auto r = store->refresh(in->refreshToken);
            if (!r.ok()) return r.status().message();
            if (!store->update(r->idToken, {.displayName = "round " + std::to_string(round)}).ok())
                return "update";
            if (!store->signOut(in->refreshToken).ok()) return "sign-out";
            if (store->verifyIdToken(r->idToken).ok()) return "token outlived its session";
        }
        return store->lookup(up->idToken)->displayName;
    });
    EXPECT_EQ(tally(outcomes), (std::map<std::string, int>{{"round 4", 12}}));
}

}  // namespace
}  // namespace quorin
