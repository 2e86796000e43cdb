// The watched database: a server that does not answer takes the watch offline with its reason,
// requests are then refused at once (completing off the caller's thread, also while the
// database is destroyed), and any answer of a server brings it back.
#include "client/watcheddatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "client/embedded/embeddeddatabase.h"
#include "client/rest/restdatabase.h"
#include "../tempdir.h"

namespace quorin {
namespace {

Status setAndWait(Database& db, const std::string& path, std::thread::id* on = nullptr) {
    std::promise<Status> done;
    db.set(path, Value(1), [&](Status st) {
        if (on) *on = std::this_thread::get_id();
        done.set_value(std::move(st));
    });
    return done.get_future().get();
}

TEST(WatchedDatabaseTest, AnAwayServerIsToldRefusedAtOnceAndAnAnswerBringsItBack) {
    RestOptions away;
    away.baseUrl = "http://127.0.0.1:1";  // nothing listens on port 1
    away.timeout = std::chrono::milliseconds(2000);
    RestDatabase rest(away, nullptr);
    auto watch = std::make_shared<ConnectionWatch>();
    std::atomic<int> changes{0}, refusals{0};
    watch->setListener({[&] { ++changes; }, [&] { ++refusals; }});
    WatchedDatabase db(rest, watch);

    const Status first = setAndWait(db, "/a");
    EXPECT_EQ(first.code(), Status::Code::Unavailable);
    EXPECT_TRUE(watch->offline());
    EXPECT_EQ(watch->reason(), first.message());
    EXPECT_EQ(changes.load(), 1);

    std::thread::id completedOn;
    const Status refused = setAndWait(db, "/b", &completedOn);
    EXPECT_EQ(refused.message(), "offline: " + first.message());
    EXPECT_NE(completedOn, std::this_thread::get_id()) << "a refusal completes off the caller";
    EXPECT_EQ(refusals.load(), 1);
    EXPECT_EQ(watch->refusals(), 1);

    // An answer of the server, an error of its rules included, means it is there.
    watch->heard(Status::PermissionDenied("Permission denied"));
    EXPECT_FALSE(watch->offline());
    EXPECT_EQ(changes.load(), 2);
    // A cancelled request says nothing either way.
    watch->heard(Status::Cancelled());
    EXPECT_FALSE(watch->offline());
    rest.shutdown();
}

TEST(WatchedDatabaseTest, RefusalsStillQueuedCompleteWhenTheDatabaseGoes) {
    testing::TempDir dir;
    auto inner = EmbeddedDatabase::open((dir.path() / "tree.sqlite").string(), {});
    ASSERT_TRUE(inner.ok()) << inner.status().toString();
    auto watch = std::make_shared<ConnectionWatch>();
    watch->heard(Status::Unavailable("cannot connect"));
    std::atomic<int> completed{0};
    {
        WatchedDatabase db(**inner, watch);
        for (int i = 0; i < 50; ++i)
            db.get("/x", [&](Result<Snapshot> r) {
                EXPECT_EQ(r.status().code(), Status::Code::Unavailable);
                ++completed;
            });
    }
    EXPECT_EQ(completed.load(), 50);
    // Back online, requests reach the store again.
    watch->heard(Status());
    WatchedDatabase db(**inner, watch);
    EXPECT_TRUE(setAndWait(db, "/x").ok());
}

}  // namespace
}  // namespace quorin
