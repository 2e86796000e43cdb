/*
 * Many threads call one account store, or one password hasher, at the same time, and the answers
 * are counted afterwards. A test starts its callers through inThreads, each caller's Result
 * becomes a short text in outcome, and tally turns those texts into counts. Counts are compared
 * because the scheduler decides which thread wins. Where the rule fixes the split the expected map
 * is exact, and where timing decides it only bounds are checked.
 */
#include <gtest/gtest.h>

#include <atomic>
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

// Calls f(i) on n threads and returns the answers by index, whatever order the threads finish in.
template <typename F>
std::vector<std::string> inThreads(int n, F f) {
    // Sized before any thread starts: each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<std::string> outcomes(static_cast<std::size_t>(n));
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] { outcomes[static_cast<std::size_t>(i)] = f(i); });
    // The threads hold references to f and outcomes, so all must be joined before this function
    // returns.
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
    AccountStoreOptions o = testing::testOptions(dir.path(), clock);
    o.freeFailedSignIns = o.maxFailedSignIns;  // no slowing: only the limit itself decides
    auto store = AccountStore::open(o).value();
    ASSERT_TRUE(store->signUp("ada@example.com", "secret1").ok());
    const auto outcomes = inThreads(
        24, [&](int) { return outcome(store->signIn("ada@example.com", "guess!", "10.0.0.1")); });
    // Counting a failure only after its check would let several threads past a count of 9 and give
    // more than 10 checked guesses.
    EXPECT_EQ(tally(outcomes), (std::map<std::string, int>{{"INVALID_LOGIN_CREDENTIALS", 10},
                                                           {"TOO_MANY_ATTEMPTS_TRY_LATER", 14}}));
}

TEST(AccountStoreConcurrency, HashingRunsOnABoundedPoolAndRefusesPastItsQueue) {
    // A cost that takes some milliseconds, so that the callers overlap.
    PasswordHasher hasher({.opsLimit = 3, .memLimit = 16u << 20, .threads = 2, .queueLength = 2});
    // Two jobs running and two waiting make four places for 16 callers. Each caller needs a place
    // twice, for the hash and then for the check, and can be refused at either.
    const auto outcomes = inThreads(16, [&](int i) {
        auto h = hasher.hash("password " + std::to_string(i));
        if (!h.ok()) return std::string(h.status().message());
        auto right = hasher.verify(*h, "password " + std::to_string(i));
        if (!right.ok()) return std::string(right.status().message());
        return std::string(*right ? "ok" : "wrong");
    });
    auto t = tally(outcomes);
    EXPECT_GE(t["ok"], 2) << ::testing::PrintToString(t);
    EXPECT_GE(t[kPasswordHashingBusy], 1) << ::testing::PrintToString(t);
    // The sum also shows that no caller got "wrong" or another error.
    EXPECT_EQ(t["ok"] + t[kPasswordHashingBusy], 16) << ::testing::PrintToString(t);
    EXPECT_LE(hasher.peakRunning(), 2);
    // Once the flood has passed, every job is taken again.
    EXPECT_TRUE(hasher.hash("after").ok());
}

TEST(AccountStoreConcurrency, ChecksOfAPasswordHavePlacesThatAFloodOfHashesCannotTake) {
    // One thread, three waiting places, one of them kept for checks.
    PasswordHasher hasher(
        {.opsLimit = 3, .memLimit = 16u << 20, .threads = 1, .queueLength = 3, .checkReserve = 1});
    // Hashed before the flood starts, since this call could be refused during it.
    auto stored = hasher.hash("secret1");
    ASSERT_TRUE(stored.ok());
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::map<std::string, int> flood;
    std::vector<std::thread> flooders;
    for (int i = 0; i < 8; ++i) {
        flooders.emplace_back([&] {
            while (!stop) {
                // Hashing stays outside the lock, otherwise the eight threads would take turns and
                // never fill the queue.
                auto h = hasher.hash("another password");
                std::lock_guard lock(mutex);
                ++flood[outcome(h)];
            }
        });
    }
    // Until the flood has been refused: its places are all taken.
    for (;;) {
        {
            std::lock_guard lock(mutex);
            // Indexing inserts a missing key, so even this look at the map needs the lock.
            if (flood[kPasswordHashingBusy] > 0) break;
        }
        std::this_thread::yield();
    }
    std::map<std::string, int> checks;
    // The checks come one at a time, so a single reserved place is enough. Odd i gives the right
    // password and even i the wrong one, ten of each; one refusal would add a third key and fail
    // the comparison.
    for (int i = 0; i < 20; ++i) {
        auto right = hasher.verify(*stored, i % 2 ? "secret1" : "wrong1");
        ++checks[right.ok() ? (*right ? "right" : "wrong") : right.status().message()];
    }
    // Must come before the joins, as the flooders loop until they see it. Afterwards flood is read
    // without the lock.
    stop = true;
    for (auto& t : flooders) t.join();
    EXPECT_EQ(checks, (std::map<std::string, int>{{"right", 10}, {"wrong", 10}}));
    EXPECT_GE(flood["ok"], 1) << ::testing::PrintToString(flood);
    EXPECT_GE(flood[kPasswordHashingBusy], 1) << ::testing::PrintToString(flood);
    EXPECT_LE(hasher.peakRunning(), 1);  // the reserve runs on the same threads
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
            // The sign-in's refresh token still names the session after a refresh, and ending it
            // must also end the ID token that the refresh issued.
            if (!store->signOut(in->refreshToken).ok()) return "sign-out";
            if (store->verifyIdToken(r->idToken).ok()) return "token outlived its session";
        }
        // Read through the sign-up session, which is never signed out, so the name set through the
        // other sessions must show here.
        return store->lookup(up->idToken)->displayName;
    });
    EXPECT_EQ(tally(outcomes), (std::map<std::string, int>{{"round 4", 12}}));
}

}  // namespace
}  // namespace quorin
