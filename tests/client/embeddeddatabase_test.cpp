// The embedded database: the conformance suite over a store file of its own per test, and
// what only the embedded worker promises (order of requests, cancellation at shutdown).

#include "client/embedded/embeddeddatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "../backend/store/storefixture.h"
#include "database_conformance.h"
#include "listen_conformance.h"

namespace quorin {
namespace {

quorin::testing::TempDir& folder() {
    static quorin::testing::TempDir f;
    return f;
}

std::atomic<int>& fileCount() {
    static std::atomic<int> n{0};
    return n;
}
int lastFile() {
    return fileCount().load();
}

std::unique_ptr<Database> makeEmbedded() {
    auto& n = fileCount();
    TreeStore::Options o;
    o.indexes = indexRulesFromRulesJson(conformance::rulesJson());
    // Surviving a kill is the store's crash test; here thousands of commits need no fsync.
    o.synchronousFull = false;
    auto db = EmbeddedDatabase::open(folder().file("db" + std::to_string(++n) + ".db"), o);
    EXPECT_TRUE(db.ok()) << db.status().toString();
    return db.ok() ? std::move(db).value() : nullptr;
}

using conformance::DatabaseConformance;
INSTANTIATE_TEST_SUITE_P(Embedded, DatabaseConformance,
                         ::testing::Values(conformance::Target{"embedded", makeEmbedded}),
                         conformance::targetName);
using conformance::ListenConformance;
INSTANTIATE_TEST_SUITE_P(Embedded, ListenConformance,
                         ::testing::Values(conformance::Target{"embedded", makeEmbedded}),
                         conformance::targetName);

TEST(EmbeddedDatabase, RequestsRunInOrderAndCompletionsMayIssueMore) {
    auto db = makeEmbedded();
    std::promise<std::string> seen;
    db->set("/a", 1, [](Status) {});
    db->update({{"/a", serverIncrement(1)}}, [&](Status s) {
        ASSERT_TRUE(s.ok());
        db->get("/a", [&](Result<Snapshot> r) {
            seen.set_value(r.ok() ? r->text() : r.status().toString());
        });
    });
    auto f = seen.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get(), "2");
}

TEST(EmbeddedDatabase, QueuedRequestsCompleteAsCancelledAtShutdown) {
    auto db = makeEmbedded();
    auto* embedded = static_cast<EmbeddedDatabase*>(db.get());
    std::atomic<int> cancelled{0}, succeeded{0}, other{0};
    auto count = [&](const Status& s) {
        (s.ok() ? succeeded : s.cancelled() ? cancelled : other)++;
    };
    // The first completion holds the worker until the rest are queued, then shuts down.
    std::promise<void> running, queued;
    auto queuedDone = queued.get_future().share();
    db->set("/first", 1, [&, queuedDone](Status s) {
        running.set_value();
        queuedDone.wait();
        count(s);
        embedded->shutdown();
    });
    running.get_future().wait();
    for (int i = 0; i < 50; ++i) {
        db->set("/later/" + std::to_string(i), i, count);
        db->get("/later", [&](Result<Snapshot> r) { count(r.status()); });
        db->push("/later", i, [&](Result<std::string> r) { count(r.status()); });
    }
    queued.set_value();
    db.reset();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(cancelled.load(), 150);
    EXPECT_EQ(other.load(), 0);
    // Nothing queued after the shutdown was written.
    auto store = TreeStore::open(folder().file("db" + std::to_string(lastFile()) + ".db"), {});
    ASSERT_TRUE(store.ok());
    EXPECT_EQ((*store)->get(Path())->dump(), R"({"first":1})");
}

}  // namespace
}  // namespace quorin
