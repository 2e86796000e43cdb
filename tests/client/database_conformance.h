/*
 * Checks a Database through its callback interface by making requests block and comparing what
 * comes back as plain text. The fixture builds a database and a private root node before a test
 * body runs, and removes both afterwards. Paths go through at(), and requests mostly go through
 * get, set, update and their siblings, which hand a small lambda to wait(), where the callback is
 * turned into a return value. keys() and value() then reduce a result to something a single
 * EXPECT_EQ can compare. The last test calls the database directly, because it needs requests to
 * overlap.
 */
#pragma once
// The conformance suite of the Database interface: what every implementation (the embedded
// store, the REST client against a real quorin-server) must do the same way. Include this
// header in one test file per implementation and instantiate it with a factory:
//
//   using quorin::conformance::DatabaseConformance;
//   INSTANTIATE_TEST_SUITE_P(Embedded, DatabaseConformance,
//                            ::testing::Values(conformance::Target{"embedded", makeEmbedded}),
//                            conformance::targetName);
//
// The factory returns a ready Database whose tree follows conformance::rulesJson(): it
// declares the indexes the suite queries and lets a signed-in user read and write
// /conformance. Tests write only below /conformance/<a fresh push key>, so a shared server
// need not be emptied between them. Every call is made synchronously through the helpers
// below, which also check that each completion runs once and off the calling thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/database.h"
#include "tree/path.h"

namespace quorin::conformance {

struct Target {
    std::string name;
    // Called once per test by SetUp, so tests do not share a Database object. A null result fails
    // the test there.
    std::function<std::unique_ptr<Database>()> make;
    // The increments test: threads x steps on one counter.
    int incrementThreads = 16;
    // The updates block, so the defaults mean 16 x 1000 = 16000 completed round trips; a slow
    // implementation can lower both numbers. The product is computed as int and must fit in one.
    int incrementSteps = 1000;
};

// GoogleTest appends this to the test names, so Target::name must be unique within an
// instantiation and made of letters, digits and underscores.
inline std::string targetName(const ::testing::TestParamInfo<Target>& info) {
    return info.param.name;
}

// The rules the suite's tree needs (the whole rules file).
inline Value rulesJson() {
    // $run matches the push key that SetUp picks. "v/w" indexes a grandchild, and ".value" indexes
    // the children's own values. The node "plain" must stay without an index here, since one test
    // relies on its ordered query being refused.
    return Value::parse(R"({"rules": {"conformance": {
        ".read": "auth != null", ".write": "auth != null",
        "$run": {
            "ranked": {".indexOn": ["score", "v/w"]},
            "values": {".indexOn": ".value"}
        }
    }}})");
}

class DatabaseConformance : public ::testing::TestWithParam<Target> {
protected:
    // Applies to a single request, not to a whole test.
    static constexpr auto kTimeout = std::chrono::seconds(30);

    void SetUp() override {
        db = GetParam().make();
        // A fatal failure here skips the test body, but TearDown still runs, which is why that one
        // checks db for null.
        ASSERT_TRUE(db) << "the factory made no database";
        root = "/conformance/" + db->pushKey("/conformance");
    }
    void TearDown() override {
        // remove() blocks until the deletion has completed, so the database is not destroyed with
        // this request still under way.
        if (db) remove(root);
        db.reset();
    }

    // The path of `rel` below this test's own node.
    std::string at(const std::string& rel) const { return root + "/" + rel; }

    // Runs one asynchronous request and returns its result. `call` receives the completion handler
    // and must start the request with it. R has to be constructible from a Status, because a
    // timeout is reported as a value of type R.
    template <typename R, typename Call>
    R wait(Call call) {
        // Shared ownership, because a completion may arrive after the timeout below has already
        // returned, when locals of this function would be gone. It also keeps the handler
        // copyable, which a promise captured by value would not.
        auto promise = std::make_shared<std::promise<R>>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        const auto caller = std::this_thread::get_id();
        auto future = promise->get_future();
        call([promise, calls, caller](R r) {
            EXPECT_NE(std::this_thread::get_id(), caller)
                << "a completion ran on the calling thread";
            // fetch_add returns the count before the addition, so the first completion sees 0 and
            // delivers the result. A second one sees 1 and becomes a test failure; calling
            // set_value again would throw instead.
            if (calls->fetch_add(1) == 0) {
                promise->set_value(std::move(r));
            } else {
                ADD_FAILURE() << "a request completed twice";
            }
        });
        if (future.wait_for(kTimeout) != std::future_status::ready) {
            // ADD_FAILURE rather than an ASSERT macro, since those return without a value and
            // cannot be used in a function that returns R.
            ADD_FAILURE() << "a request did not complete";
            return R(Status::Internal("timed out"));
        }
        return future.get();
    }

    Result<Snapshot> get(const std::string& path) {
        // Capturing by reference is enough here and in the helpers below: wait() invokes this
        // lambda before it returns, and only `done` lives on, holding the shared state itself.
        return wait<Result<Snapshot>>([&](auto done) { db->get(path, done); });
    }
    Result<Snapshot> query(const std::string& path, const Query& q) {
        return wait<Result<Snapshot>>([&](auto done) { db->query(path, q, done); });
    }
    Status update(const UpdateMap& m) {
        return wait<Status>([&](auto done) { db->update(m, done); });
    }
    Status set(const std::string& path, const Value& v) {
        return wait<Status>([&](auto done) { db->set(path, v, done); });
    }
    Status remove(const std::string& path) {
        return wait<Status>([&](auto done) { db->remove(path, done); });
    }
    Result<std::string> push(const std::string& path, const Value& v) {
        return wait<Result<std::string>>([&](auto done) { db->push(path, v, done); });
    }

    // The value at a path (relative to this test's node), or "<error>".
    Value value(const std::string& rel) {
        auto s = get(at(rel));
        // A missing node is not an error: it comes back as a null value. "<error>" appears only
        // when the request itself failed.
        EXPECT_TRUE(s.ok()) << s.status().toString();
        return s.ok() ? s->value() : Value("<error>");
    }

    // The children's keys in the order the snapshot gives them.
    static std::string keys(const Result<Snapshot>& s) {
        // A failed query becomes text too, so a mismatch shows its status. An empty result gives
        // "", which keeps the two apart.
        if (!s.ok()) return "<" + s.status().toString() + ">";
        std::string out;
        for (const auto& c : s->children()) out += (out.empty() ? "" : " ") + c.key();
        return out;
    }

    std::unique_ptr<Database> db;
    std::string root;
};

TEST_P(DatabaseConformance, ReadsOnceWithASnapshot) {
    auto missing = get(at("nothing/here"));
    ASSERT_TRUE(missing.ok()) << missing.status().toString();
    EXPECT_FALSE(missing->exists());

    ASSERT_TRUE(set(at("rec"),
                    Value::parse(R"({"b": 1, "a": {"x": "y"}, "10": true, "9": 2.5, "01": "z"})"))
                    .ok());
    // The trailing slash must not change the node or its key. In the order expected below, keys
    // made of digits come first and compare as numbers (01, 9, 10), followed by the other keys as
    // text.
    auto rec = get(at("rec/"));
    ASSERT_TRUE(rec.ok()) << rec.status().toString();
    EXPECT_TRUE(rec->exists());
    EXPECT_EQ(rec->key(), "rec");
    EXPECT_EQ(keys(rec), "01 9 10 a b");
    EXPECT_EQ(rec->child("a/x").text(), "y");
    EXPECT_TRUE(rec->hasChild("10"));
    EXPECT_FALSE(rec->hasChild("c"));
    EXPECT_EQ(rec->child("10").text(), "True");
    auto leaf = get(at("rec/9"));
    ASSERT_TRUE(leaf.ok());
    EXPECT_EQ(leaf->text(), "2.5");
}

TEST_P(DatabaseConformance, OrdersByChildAcrossKindsWithTiesByKey) {
    ASSERT_TRUE(set(at("ranked"), Value::parse(R"({
        "s1": {"score": "b"}, "s2": {"score": "a"}, "n1": {"score": 3}, "n2": {"score": -5},
        "n3": {"score": 2.5}, "n4": {"score": 3}, "10": {"score": 3}, "9": {"score": 3},
        "t": {"score": true}, "f": {"score": false}, "m": {"other": 1}, "o": {"score": {"x": 1}},
        "d1": {"v": {"w": 2}}, "d2": {"v": {"w": 1}}
    })"))
                    .ok());
    struct Case {
        Query q;
        std::string keys;
    };
    // Fills in the bounds of a query; std::nullopt leaves a side open. It returns the query by
    // value so that first() or last() can be chained on.
    auto with = [](Query q, std::optional<Value> start, std::optional<Value> end,
                   std::optional<Value> eq = {}) {
        q.startAt = std::move(start);
        q.endAt = std::move(end);
        q.equalTo = std::move(eq);
        return q;
    };
    // The first row shows the full order: no score (d1 d2 m), false, true, numbers, strings,
    // objects. The four nodes with score 3 tie and fall back to key order, 9 10 n1 n4. Bounds are
    // inclusive and may span kinds: 0 to "a" takes the numbers from 2.5 up and the string "a".
    // Limits apply after the bounds, so equalTo 3 with last(2) leaves n1 n4.
    const std::vector<Case> cases = {
        {Query::orderByChild("score"), "d1 d2 m f t n2 n3 9 10 n1 n4 s2 s1 o"},
        {Query::orderByChild("score").last(3), "s2 s1 o"},
        {Query::orderByChild("score").first(4), "d1 d2 m f"},
        {with(Query::orderByChild("score"), 3, 3), "9 10 n1 n4"},
        {with(Query::orderByChild("score"), std::nullopt, std::nullopt, 3).last(2), "n1 n4"},
        {with(Query::orderByChild("score"), 0, "a"), "n3 9 10 n1 n4 s2"},
        {with(Query::orderByChild("score"), true, std::nullopt).first(2), "t n2"},
        {Query::orderByChild("v/w").last(2), "d2 d1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keys(query(at("ranked"), c.q)), c.keys)
            << "start " << c.q.startAt.value_or("-").dump() << " end "
            << c.q.endAt.value_or("-").dump() << " equal " << c.q.equalTo.value_or("-").dump()
            << " first " << c.q.limitToFirst.value_or(-1) << " last "
            << c.q.limitToLast.value_or(-1);
    }
}

TEST_P(DatabaseConformance, OrdersByKeyAndByValue) {
    ASSERT_TRUE(set(at("values"),
                    Value::parse(R"({"b": 5, "a": "5", "c": true, "1": 1, "02": 7, "2": false})"))
                    .ok());
    // Values sort as false, true, 1, 5, 7, "5": the string "5" comes after the number 7 because
    // kind is compared before content.
    EXPECT_EQ(keys(query(at("values"), Query::orderByValue())), "2 c 1 b 02 a");
    EXPECT_EQ(keys(query(at("values"), Query::orderByValue().last(2))), "02 a");
    // 2 and 02 are equal as numbers, and the shorter spelling goes first.
    EXPECT_EQ(keys(query(at("values"), Query::orderByKey())), "1 2 02 a b c");
    EXPECT_EQ(keys(query(at("values"), Query::orderByKey().first(2))), "1 2");
    EXPECT_EQ(keys(query(at("values"), Query::orderByKey().last(2))), "b c");
    Query range = Query::orderByKey();
    range.startAt = "2";
    range.endAt = "a";
    EXPECT_EQ(keys(query(at("values"), range)), "2 02 a");
    // Querying a node that does not exist succeeds with no children; an error would show up as
    // text in angle brackets.
    EXPECT_EQ(keys(query(at("nothing"), Query::orderByKey().first(3))), "");
}

TEST_P(DatabaseConformance, OrderedQueryWithoutIndexFailsWithTheDialectsText) {
    ASSERT_TRUE(set(at("plain/a/title"), "x").ok());
    auto r = query(at("plain"), Query::orderByChild("title").first(1));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().code(), Status::Code::InvalidArgument);
    // The whole message is compared, including the absolute path with its leading slash.
    EXPECT_EQ(r.status().message(), "Index not defined, add \".indexOn\": \"title\", for path \"" +
                                        at("plain") + "\", to the rules");
}

TEST_P(DatabaseConformance, MultiPathUpdateSetsEachPathAndRemovesWithNullOrEmpty) {
    ASSERT_TRUE(
        set(at("u"), Value::parse(R"({"a": 1, "b": {"c": 2, "d": 3}, "e": 4, "keep": 0})")).ok());
    // One update mixes the ways to write: a trailing slash names the same node, null and an empty
    // object both remove, and a deep path creates its parents (u/f).
    ASSERT_TRUE(update({{at("u/a/"), 10},
                        {at("u/b/c"), nullptr},
                        {at("u/e"), Value::object()},
                        {at("u/f/g/"), "g"}})
                    .ok());
    EXPECT_EQ(value("u").dump(), R"({"a":10,"b":{"d":3},"f":{"g":"g"},"keep":0})");
    // These are the last children of b and f, so both parents must vanish as well.
    ASSERT_TRUE(update({{at("u/b/d"), nullptr}, {at("u/f/g"), nullptr}}).ok());
    EXPECT_EQ(value("u").dump(), R"({"a":10,"keep":0})");
    ASSERT_TRUE(remove(at("u")).ok());
    EXPECT_TRUE(value("u").is_null());
    auto parent = get(root);
    ASSERT_TRUE(parent.ok());
    EXPECT_FALSE(parent->exists()) << "a parent left empty must disappear";
}

TEST_P(DatabaseConformance, RefusedUpdatesWriteNothing) {
    ASSERT_TRUE(set(at("keep"), 1).ok());
    struct Case {
        UpdateMap update;
        std::string named;  // a part of the path that the error must name, if any
    };
    // Apart from the first two rows, a valid write to "ok" is paired with a bad one, so a partial
    // write would be visible at the end. The rows cover a path inside another, one path spelled
    // twice, a forbidden character in a path and in a key within the value, a control character,
    // and a key of 769 characters. In "ctl\x01key" the escape ends at k because that is no hex
    // digit; a letter from a to f there would be swallowed by it.
    const std::vector<Case> cases = {
        {{{at("a"), 1}, {at("a/b"), 2}}, ""},
        {{{at("x/y"), 1}, {at("x/y/"), 2}}, ""},
        {{{at("ok"), 1}, {at("bad.key/z"), 2}}, "bad.key"},
        {{{at("ok"), 1}, {at("rec"), {{"has#hash", 1}}}}, "has#hash"},
        {{{at("ok"), 1}, {at("ctl\x01key"), 1}}, ""},
        {{{at("ok"), 1}, {at(std::string(769, 'k')), 1}}, ""},
    };
    for (const auto& c : cases) {
        Status s = update(c.update);
        EXPECT_EQ(s.code(), Status::Code::InvalidArgument) << s.toString();
        if (!c.named.empty()) {
            EXPECT_NE(s.message().find(c.named), std::string::npos) << s.message();
        }
    }
    EXPECT_EQ(value("").dump(), R"({"keep":1})");
    EXPECT_EQ(get(at("bad]key")).status().code(), Status::Code::InvalidArgument);
}

TEST_P(DatabaseConformance, ServerValuesApplyInsideTheWrite) {
    ASSERT_TRUE(set(at("c"), Value::parse(R"({"n": 5, "t": "text"})")).ok());
    // An increment adds to a number (5 + 2 = 7), replaces a text with the step itself (3), and
    // counts a missing node as zero (-1).
    ASSERT_TRUE(update({{at("c/n"), serverIncrement(2)},
                        {at("c/t"), serverIncrement(3)},
                        {at("c/missing"), serverIncrement(-1)},
                        {at("c/when"), serverTimestamp()}})
                    .ok());
    const Value c = value("c");
    EXPECT_EQ(textForm(c.value("n", Value())), "7");
    EXPECT_EQ(textForm(c.value("t", Value())), "3");
    EXPECT_EQ(textForm(c.value("missing", Value())), "-1");
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    ASSERT_TRUE(c.contains("when") && c.at("when").is_number()) << c.dump();
    // The timestamp is in milliseconds and may come from another machine's clock, so up to a
    // minute of difference is accepted.
    EXPECT_LT(std::abs(c.at("when").get<double>() - static_cast<double>(now)), 60000.0);
}

TEST_P(DatabaseConformance, PushWritesUnderTimeOrderedKeys) {
    std::vector<std::string> pushed;
    for (int i = 0; i < 5; ++i) {
        auto key = push(at("list"), {{"i", i}});
        ASSERT_TRUE(key.ok()) << key.status().toString();
        ASSERT_EQ(key->size(), 20u);
        pushed.push_back(*key);
    }
    // The keys must sort in the order they were pushed, even when the pushes follow each other
    // closely; the children then read back as 01234.
    EXPECT_TRUE(std::is_sorted(pushed.begin(), pushed.end()));
    auto list = get(at("list"));
    ASSERT_TRUE(list.ok());
    std::string order;
    for (const auto& c : list->children()) order += c.child("i").text();
    EXPECT_EQ(order, "01234");
    EXPECT_EQ(list->child(pushed[3] + "/i").text(), "3");
    // The declarators are evaluated left to right, so a is generated before b and must be strictly
    // smaller.
    const std::string a = db->pushKey(at("list")), b = db->pushKey(at("list"));
    EXPECT_LT(a, b);
    EXPECT_FALSE(get(at("list/" + a))->exists()) << "pushKey writes nothing";
}

TEST_P(DatabaseConformance, IncrementsFromManyThreadsLoseNoStep) {
    const int threads = GetParam().incrementThreads, steps = GetParam().incrementSteps;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < steps; ++i) {
                // wait() keeps its state per call, so the workers can share the fixture, which
                // they only read. The counter starts out missing, and an implementation that read
                // the value and wrote back the sum would let two threads overwrite each other's
                // step.
                if (!update({{at("counter"), serverIncrement(1)}}).ok()) ++failures;
            }
        });
    }
    // The workers use locals of this test by reference and must finish before those are read or go
    // out of scope.
    for (auto& w : workers) w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(textForm(value("counter")), std::to_string(threads * steps));
}

// Requests issued one after another without waiting: each read sees every write issued before
// it on a related path (the node itself, a parent or a child), and writes to one node land in
// the order they were issued.
TEST_P(DatabaseConformance, ARequestSeesTheWritesIssuedBeforeIt) {
    constexpr int kRounds = 40;
    std::vector<std::future<std::string>> seen;
    for (int i = 0; i < kRounds; ++i) {
        // Two paths in one update: the read below concerns only seq, so the write must be ordered
        // by each path it touches and not just by a common parent.
        db->update({{at("seq/v"), i}, {at("other/" + std::to_string(i)), true}}, [](Status) {});
        db->set(at("seq/w"), i, [](Status) {});
        auto p = std::make_shared<std::promise<std::string>>();
        seen.push_back(p->get_future());
        // Even rounds read the parent and see both writes, odd rounds read the child v directly.
        // Rounds 0 to 2 should therefore give "0/0 1 2/2 ".
        const bool fromParent = i % 2 == 0;
        db->get(fromParent ? at("seq") : at("seq/v"), [p, fromParent](Result<Snapshot> r) {
            if (!r.ok()) return p->set_value("<" + r.status().toString() + ">");
            p->set_value(fromParent ? r->child("v").text() + "/" + r->child("w").text()
                                    : r->text());
        });
    }
    std::string got, expected;
    for (int i = 0; i < kRounds; ++i) {
        // Waiting with a limit before get() turns a lost completion into a failure instead of a
        // hang. Returning early is fine for late callbacks, as they hold their own promise.
        ASSERT_EQ(seen[i].wait_for(kTimeout), std::future_status::ready);
        got += seen[i].get() + " ";
        expected +=
            (i % 2 == 0 ? std::to_string(i) + "/" + std::to_string(i) : std::to_string(i)) + " ";
    }
    EXPECT_EQ(got, expected);
    // The writes to w were issued as 0 to 39, so any reordering at the end would leave a value
    // other than 39.
    EXPECT_EQ(textForm(value("seq/w")), std::to_string(kRounds - 1));
}

}  // namespace quorin::conformance
