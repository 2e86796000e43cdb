// Many threads on one store: increments never lose a step, readers see whole multi-path
// updates or none of them, and ordered queries stay consistent while writes go on.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "storefixture.h"

namespace quorin {
namespace {

using testing::getValue;
using testing::openStore;
using testing::TempDir;

TreeStore::Options fastOptions() {
    TreeStore::Options o;
    o.indexes = {{Path::parse("/users"), "score"}};
    // Durability against kills is the crash test's matter; here the commits need not fsync.
    o.synchronousFull = false;
    return o;
}

TEST(TreeStoreConcurrency, SixteenThreadsOfIncrementsEndExactly) {
    TempDir folder;
    auto store = openStore(folder.file("tree.db"), fastOptions());
    ASSERT_TRUE(store);
    constexpr int kThreads = 16, kSteps = 1000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSteps; ++i) {
                const std::string user = "/users/u" + std::to_string(t % 4);
                if (!store
                         ->update({{"/counter", serverIncrement(1)},
                                   {user + "/score", serverIncrement(1)}})
                         .ok()) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(getValue(*store, "/counter"), kThreads * kSteps);
    auto top = store->query(Path::parse("/users"), Query::orderByChild("score").last(4));
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(
        top->dump(),
        R"({"u0":{"score":4000},"u1":{"score":4000},"u2":{"score":4000},"u3":{"score":4000}})");
}

TEST(TreeStoreConcurrency, ReadersSeeWholeUpdatesWhileWritersRun) {
    TempDir folder;
    auto store = openStore(folder.file("tree.db"), fastOptions());
    ASSERT_TRUE(store);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, errors{0};
    // Each update moves a and b together and rewrites the ranking; readers must never see
    // them apart, and the ranked answer always has both users.
    std::thread writer([&] {
        for (int i = 0; i < 600; ++i) {
            if (!store
                     ->update({{"/pair/a", i},
                               {"/pair/b", i},
                               {"/users/x/score", i},
                               {"/users/y/score", 1000 - i}})
                     .ok()) {
                ++errors;
            }
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done) {
                auto pair = store->get(Path::parse("/pair"));
                if (!pair.ok()) {
                    ++errors;
                } else if (!pair->is_null() && pair->at("a") != pair->at("b")) {
                    ++torn;
                }
                auto top =
                    store->query(Path::parse("/users"), Query::orderByChild("score").first(2));
                if (!top.ok()) {
                    ++errors;
                } else if (!top->is_null() &&
                           (top->size() != 2 || top->at("x").at("score").get<int>() +
                                                        top->at("y").at("score").get<int>() !=
                                                    1000)) {
                    ++torn;
                }
            }
        });
    }
    writer.join();
    for (auto& r : readers) r.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace quorin
