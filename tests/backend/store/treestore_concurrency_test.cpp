// Many threads on one store: increments never lose a step, readers see whole multi-path
// updates or none of them, ordered queries stay consistent while writes go on, and writes that
// arrive together share a commit without a failing one taking the others with it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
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

// While one write holds the writer, others queue; they then commit as one group, their checks
// run by the one thread that commits it. A refused write, one whose check runs out of memory
// and one whose check throws fail alone: the group's other writes, an increment among them,
// are stored and told to the observer once each, in commit order, after the group commits.
TEST(TreeStoreConcurrency, WritesThatArriveTogetherShareACommitAndFailAlone) {
    TempDir folder;
    std::mutex seenMutex;
    std::vector<std::string> committed;
    std::int64_t lastPosition = 0;
    TreeStore::Options options = fastOptions();
    options.synchronousFull = true;
    options.committed = [&](CommittedWrite&& w) {
        std::lock_guard lock(seenMutex);
        committed.push_back(w.writes.front().first.toString());
        EXPECT_GT(w.position, lastPosition) << "positions must grow in commit order";
        lastPosition = w.position;
    };
    auto store = openStore(folder.file("tree.db"), options);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->set(Path::parse("/count"), 1).ok());
    committed.clear();

    std::latch holding(1), release(1);
    std::thread first([&] {
        auto hold = [&](const TreeView&, const ResolvedWrite&) {
            holding.count_down();
            release.wait();
            return Status::Ok();
        };
        EXPECT_TRUE(store->set(Path::parse("/first"), 1, hold).ok());
    });
    holding.wait();

    enum class Check { Pass, Refuse, OutOfMemory, Throw };
    struct Case {
        const char* path;
        Check check;
        Status::Code code;
    };
    const Case cases[] = {
        {"/a", Check::Pass, Status::Code::Ok},
        {"/refused", Check::Refuse, Status::Code::PermissionDenied},
        {"/b", Check::Pass, Status::Code::Ok},
        {"/starved", Check::OutOfMemory, Status::Code::Unavailable},
        {"/thrown", Check::Throw, Status::Code::Internal},
        {"/count", Check::Pass, Status::Code::Ok},  // an increment
    };
    std::mutex threadsMutex;
    std::set<std::thread::id> checkedOn;
    std::vector<Status> statuses(std::size(cases));
    std::vector<std::thread> writers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        writers.emplace_back([&, i] {
            const Case& c = cases[i];
            auto check = [&](const TreeView&, const ResolvedWrite&) -> Status {
                {
                    std::lock_guard lock(threadsMutex);
                    checkedOn.insert(std::this_thread::get_id());
                }
                if (c.check == Check::Refuse) return Status::PermissionDenied();
                if (c.check == Check::OutOfMemory) throw std::bad_alloc();
                if (c.check == Check::Throw) throw std::runtime_error("a fault in the check");
                return Status::Ok();
            };
            const Path path = Path::parse(c.path);
            statuses[i] = c.path == std::string("/count")
                              ? store->update({{c.path, serverIncrement(1)}}, check)
                              : store->set(path, Value{{"v", static_cast<int>(i)}}, check);
        });
    }
    // Long enough for every writer to queue behind the first (the check's thread set below
    // shows whether they did).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    release.count_down();
    first.join();
    for (auto& t : writers) t.join();

    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(statuses[i].code(), cases[i].code)
            << cases[i].path << ": " << statuses[i].toString();
    EXPECT_EQ(checkedOn.size(), 1u) << "the queued writes were not committed as one group";
    EXPECT_EQ(getValue(*store, "/").dump(), R"({"a":{"v":0},"b":{"v":2},"count":2,"first":1})");
    std::vector<std::string> expected = {"/first"};
    for (const auto& c : cases) {
        if (c.code == Status::Code::Ok) expected.push_back(c.path);
    }
    // The group's order is the order its writes queued in, which the threads choose.
    ASSERT_EQ(committed.size(), expected.size());
    EXPECT_EQ(committed.front(), "/first");
    EXPECT_EQ(std::set<std::string>(committed.begin(), committed.end()),
              std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_TRUE(store->writable().ok());
}

// A large write's check runs first on a snapshot, before the writer: refused there, it is
// answered while another write still holds the writer; granted there, it is checked again
// inside the writer, where a write committed meanwhile can make it refused.
TEST(TreeStoreConcurrency, ALargeWriteIsCheckedOnASnapshotAndAgainInsideTheWriter) {
    TempDir folder;
    auto store = openStore(folder.file("tree.db"), fastOptions());
    ASSERT_TRUE(store);
    Value large = Value::object();
    for (int i = 0; i < 10000; ++i) large["k" + std::to_string(i)] = i;
    // Refuses while /closed exists.
    std::atomic<int> largeChecks{0};
    std::latch snapshotChecked(1);  // the first check of the second large write below
    auto unlessClosed = [&](const TreeView& before, const ResolvedWrite&) {
        if (++largeChecks == 1 && before.exists(Path::parse("/small")))
            snapshotChecked.count_down();
        return before.exists(Path::parse("/closed")) ? Status::PermissionDenied() : Status::Ok();
    };

    // Refused on the snapshot while the writer is held: answered before the holder goes on.
    ASSERT_TRUE(store->set(Path::parse("/closed"), Value(true)).ok());
    {
        std::latch held(1), largeAnswered(1);
        Status holder;
        std::thread holding([&] {
            holder = store->set(Path::parse("/small"), Value(1),
                                [&](const TreeView&, const ResolvedWrite&) {
                                    held.count_down();
                                    largeAnswered.wait();
                                    return Status::Ok();
                                });
        });
        held.wait();
        Status refused = store->set(Path::parse("/large"), large, unlessClosed);
        largeAnswered.count_down();
        holding.join();
        EXPECT_EQ(refused.code(), Status::Code::PermissionDenied);
        EXPECT_EQ(largeChecks.load(), 1);
        EXPECT_TRUE(holder.ok());
    }

    // Granted on the snapshot, then /closed is written before it has the writer: refused.
    ASSERT_TRUE(store->remove(Path::parse("/closed")).ok());
    largeChecks = 0;
    std::latch holding(1);
    std::thread closer([&] {
        EXPECT_TRUE(store
                        ->set(Path::parse("/closed"), Value(true),
                              [&](const TreeView&, const ResolvedWrite&) {
                                  holding.count_down();
                                  snapshotChecked.wait();  // the large write's first check
                                  return Status::Ok();
                              })
                        .ok());
    });
    holding.wait();  // the closing write holds the writer
    Status late = store->set(Path::parse("/large"), large, unlessClosed);
    closer.join();
    EXPECT_EQ(late.code(), Status::Code::PermissionDenied);
    EXPECT_EQ(largeChecks.load(), 2);
    EXPECT_EQ(getValue(*store, "/large"), Value());

    // Granted on both: written.
    ASSERT_TRUE(store->remove(Path::parse("/closed")).ok());
    EXPECT_TRUE(store->set(Path::parse("/large"), large, unlessClosed).ok());
    EXPECT_EQ(getValue(*store, "/large/k9999"), 9999);
}

}  // namespace
}  // namespace quorin
