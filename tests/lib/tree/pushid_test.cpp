// Push keys sort by time and never repeat, also when threads share one generator.

#include "tree/pushid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace quorin {
namespace {

TEST(PushIdTest, FormAndTimePrefix) {
    PushIdGenerator gen([] { return std::int64_t{1766459141000}; });
    const std::string key = gen.next();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << key;
    }
    // 1766459141000 in the 64-character alphabet, most significant first.
    std::int64_t t = 0;
    const std::string alphabet = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    // Each character's place in the alphabet is a base-64 digit, so eight of them hold 48 bits of
    // milliseconds. The alphabet is in ASCII order, which is why comparing keys as strings
    // compares their times.
    for (int i = 0; i < 8; ++i) t = t * 64 + static_cast<std::int64_t>(alphabet.find(key[i]));
    EXPECT_EQ(t, 1766459141000);
}

TEST(PushIdTest, TheTimeIsReadBackAndOtherKeysCarryNone) {
    PushIdGenerator gen([] { return std::int64_t{1766459141000}; });
    EXPECT_EQ(pushKeyTime(gen.next()), std::int64_t{1766459141000});
    // The third has the full 20 characters but contains a '.', which is outside the alphabet, so
    // the right length alone does not make a push key.
    for (const char* other : {"m01", "welcome", "-Nabc.defghijklmnopq", ""})
        EXPECT_EQ(pushKeyTime(other), std::nullopt) << other;
}

TEST(PushIdTest, LaterMillisecondSortsLater) {
    // 1000 is 15 * 64 + 40, so its time prefix ends in "Ec" and that of 1001 in "Ed"; 4096 carries
    // into the character before, ending in "0--", and must still sort later.
    std::int64_t now = 1000;
    PushIdGenerator gen([&] { return now; });
    const std::string a = gen.next();
    now = 1001;
    const std::string b = gen.next();
    now = 64 * 64;
    const std::string c = gen.next();
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}

TEST(PushIdTest, SameMillisecondAndClockStepBackStillIncrease) {
    std::int64_t now = 5000;
    PushIdGenerator gen([&] { return now; });
    std::string prev = gen.next();
    for (int i = 0; i < 10000; ++i) {
        // By now 5001 keys share millisecond 5000. A prefix taken straight from 4000 would sort
        // below them all, so the generator must not follow the clock back.
        if (i == 5000) now = 4000;  // the clock steps back
        const std::string key = gen.next();
        ASSERT_LT(prev, key) << i;
        prev = key;
    }
}

TEST(PushIdTest, StrictlyIncreasingAcrossThreadsWithinOneMillisecond) {
    PushIdGenerator gen([] { return std::int64_t{1766459141000}; });
    constexpr int kThreads = 8, kEach = 2000;
    // Sized before the threads start, so each thread appends to its own vector and only the
    // generator is shared.
    std::vector<std::vector<std::string>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) perThread[t].push_back(gen.next());
        });
    }
    for (auto& th : threads) th.join();
    std::vector<std::string> all;
    for (const auto& keys : perThread) {
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        // In sorted keys, duplicates are neighbours, so this makes the order strict within a
        // thread; the merged list below repeats the check across threads.
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
        all.insert(all.end(), keys.begin(), keys.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace quorin
