// The counter rule: what one read counter turns into, and counters raised in the embedded
// store, from several threads at once.

#include "client/counter.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "../tempdir.h"
#include "client/embedded/embeddeddatabase.h"

namespace quorin {
namespace {

TEST(CounterTest, WriteForEachStoredForm) {
    struct Case {
        const char* stored;  // JSON of the node, "null" for a missing one
        int step;
        const char* write;  // JSON of what is written, "" for nothing
    };
    const std::vector<Case> cases = {
        {"41", 1, R"({".sv":{"increment":1}})"},
        {"12.0", 10, R"({".sv":{"increment":10}})"},  // a score written as a float
        {"-3", -1, R"({".sv":{"increment":-1}})"},
        {"\"2\"", 1, "3"},  // the script count after a recount
        {"\" 7 \"", 10, "17"},
        {"\"-2\"", 1, "-1"},
        {"null", 1, ""},  // missing stays missing
        {"\"abc\"", 1, ""},
        {"\"\"", 1, ""},
        {"\"2.5\"", 1, ""},
        {"12.5", 1, ""},
        {"true", 1, ""},
        {"{\"a\":1}", 1, ""},
    };
    for (const Case& c : cases) {
        const auto write = counterWrite(Snapshot("n", Value::parse(c.stored)), c.step);
        EXPECT_EQ(write ? write->dump() : "", c.write) << c.stored;
    }
}

class CounterStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = EmbeddedDatabase::open(m_dir.file("tree.sqlite"), {});
        ASSERT_TRUE(opened.ok()) << opened.status().toString();
        db = std::move(opened).value();
    }
    void TearDown() override { db.reset(); }
    void write(const UpdateMap& m) {
        std::promise<Status> p;
        db->update(m, [&p](Status s) { p.set_value(s); });
        ASSERT_TRUE(p.get_future().get().ok());
    }
    std::string read(const std::string& path) {
        std::promise<std::string> p;
        db->get(path, [&p](Result<Snapshot> r) {
            p.set_value(r.ok() ? r->value().dump() : r.status().toString());
        });
        return p.get_future().get();
    }
    Status increment(std::vector<CounterStep> steps) {
        std::promise<Status> p;
        incrementCounters(*db, std::move(steps), [&p](Status s) { p.set_value(s); });
        return p.get_future().get();
    }

private:
    testing::TempDir m_dir;  // outlives the database in it

public:
    std::unique_ptr<EmbeddedDatabase> db;
};

TEST_F(CounterStoreTest, StepsFromSeveralThreadsAreNeverLost) {
    write({{"/users/u/score", 10}});
    std::vector<std::thread> devices;
    std::atomic<int> failed{0};
    for (int t = 0; t < 4; ++t) {
        devices.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                if (!increment({{"users/u/score", 1}}).ok()) ++failed;
        });
    }
    for (auto& d : devices) d.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(read("users/u/score"), "110");
}

TEST_F(CounterStoreTest, StoredFormsAndTheirOutcome) {
    write({{"/users/u/scripts", "2"}, {"/users/u/score", 5}, {"/users/u/title", "abc"}});
    // A recounted text goes on as its value plus the step, stored as a number.
    EXPECT_TRUE(increment({{"users/u/scripts", 1}, {"users/u/score", 10}}).ok());
    EXPECT_EQ(read("users/u"), R"({"score":15,"scripts":3,"title":"abc"})");
    // Missing stays missing; a text that is no integer stays as it is; with several counters
    // nothing at all is written when one of them cannot be raised.
    EXPECT_EQ(increment({{"users/u/likes", 1}}).code(), Status::Code::NotFound);
    EXPECT_EQ(increment({{"users/u/score", 3}, {"users/u/title", 1}}).code(),
              Status::Code::InvalidArgument);
    EXPECT_EQ(read("users/u"), R"({"score":15,"scripts":3,"title":"abc"})");
}

}  // namespace
}  // namespace quorin
