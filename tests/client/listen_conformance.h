#pragma once
// The conformance suite of change streams (Database::listen): what the embedded store and the
// REST client on a real quorin-server must hear the same way. Include after
// database_conformance.h and instantiate ListenConformance with the same factory.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "database_conformance.h"
#include "heard.h"

namespace quorin::conformance {

using quorin::testing::Heard;

class ListenConformance : public DatabaseConformance {};

TEST_P(ListenConformance, HearsTheValueThenEachWriteInCommitOrder) {
    ASSERT_TRUE(set(at("node/a"), Value::parse(R"({"x":1})")).ok());
    Heard heard;
    auto sub = db->listen(at("node"), heard.handler());
    EXPECT_EQ(heard.waitFor(1), "value {\"a\":{\"x\":1}}\n");

    // Each write, the event it makes, and the node after it. A write beside the node makes
    // none; one above it puts the part under the node.
    struct Step {
        std::function<Status()> write;
        std::string event;
    };
    const std::vector<Step> steps = {
        {[&] { return set(at("node/a/y"), 2); }, "put /a/y 2"},
        {[&] { return set(at("beside"), 1); }, ""},
        {[&] {
             return update({{at("node/a/x"), Value()}, {at("node/b"), serverIncrement(5)}});
         },
         "patch / {\"a/x\":null,\"b\":5}"},
        {[&] {
             return update({{at("node/b"), serverIncrement(2)}, {at("beside"), 2}});
         },
         "put /b 7"},
        {[&] { return remove(at("node/a")); }, "put /a null"},
        {[&] { return set(root, Value::parse(R"({"node":{"c":"up"}})")); }, "put / {\"c\":\"up\"}"},
        {[&] { return remove(at("node")); }, "put / null"},
    };
    std::string want = "value {\"a\":{\"x\":1}}\n";
    std::size_t n = 1;
    for (const auto& step : steps) {
        ASSERT_TRUE(step.write().ok());
        if (step.event.empty()) continue;
        want += step.event + "\n";
        EXPECT_EQ(heard.waitFor(++n), want);
    }
    // The whole node after each event, as a reader applying them sees it.
    std::string wholes;
    for (const auto& w : heard.wholes()) wholes += w.dump() + " ";
    EXPECT_EQ(wholes,
              R"({"a":{"x":1}} {"a":{"x":1,"y":2}} {"a":{"y":2},"b":5} {"a":{"y":2},"b":7} )"
              R"({"b":7} {"c":"up"} null )");
}

TEST_P(ListenConformance, ListenersOfOneNodeEachHearItFromTheValueTheyJoinedAt) {
    Heard first;
    auto a = db->listen(at("shared"), first.handler());
    EXPECT_EQ(first.waitFor(1), "value null\n");
    ASSERT_TRUE(set(at("shared/k"), 1).ok());
    EXPECT_EQ(first.waitFor(2), "value null\nput /k 1\n");

    Heard second;
    auto b = db->listen(at("shared"), second.handler());
    EXPECT_EQ(second.waitFor(1), "value {\"k\":1}\n");
    ASSERT_TRUE(set(at("shared/k"), 2).ok());
    EXPECT_EQ(first.waitFor(3), "value null\nput /k 1\nput /k 2\n");
    EXPECT_EQ(second.waitFor(2), "value {\"k\":1}\nput /k 2\n");

    // One listener leaving does not end the other's stream.
    a.reset();
    ASSERT_TRUE(set(at("shared/k"), 3).ok());
    EXPECT_EQ(second.waitFor(3), "value {\"k\":1}\nput /k 2\nput /k 3\n");
    EXPECT_EQ(first.count(), 3u);
}

TEST_P(ListenConformance, ASubscriptionEndedBeforeItsFirstEventIsNeverCalled) {
    std::atomic<int> calls{0};
    for (int i = 0; i < 20; ++i) {
        auto sub = db->listen(at("quiet"), [&calls](const ChangeEvent&) { ++calls; });
        sub->end();
    }
    db->listen(at("quiet"), [&calls](const ChangeEvent&) { ++calls; });  // dropped at once
    // A listener that starts after them hears the value and a write: had the ended ones been
    // called, they would have been by then.
    Heard later;
    auto sub = db->listen(at("quiet"), later.handler());
    EXPECT_EQ(later.waitFor(1), "value null\n");
    ASSERT_TRUE(set(at("quiet/v"), 1).ok());
    EXPECT_EQ(later.waitFor(2), "value null\nput /v 1\n");
    EXPECT_EQ(calls.load(), 0);
}

TEST_P(ListenConformance, AHandlerMayEndItsOwnSubscription) {
    std::mutex m;
    std::unique_ptr<Subscription> sub;
    std::atomic<int> calls{0};
    std::promise<void> first;
    {
        std::lock_guard lock(m);
        sub = db->listen(at("self"), [&](const ChangeEvent&) {
            if (++calls == 1) first.set_value();
            std::lock_guard l(m);
            sub->end();
        });
    }
    ASSERT_EQ(first.get_future().wait_for(kTimeout), std::future_status::ready);
    Heard later;
    auto witness = db->listen(at("self"), later.handler());
    later.waitFor(1);
    ASSERT_TRUE(set(at("self/v"), 1).ok());
    later.waitFor(2);
    EXPECT_EQ(calls.load(), 1);
}

TEST_P(ListenConformance, APathTheDialectRefusesEndsWithAnError) {
    Heard heard;
    auto sub = db->listen(root + "/bad.key", heard.handler());
    EXPECT_EQ(heard.waitFor(1), "error Invalid argument\n");
}

// Writers on threads of their own, each counting up its own child: every writer's steps
// arrive in the order it made them, and the node the events build is the node a read gets.
TEST_P(ListenConformance, ConcurrentWritersAreHeardInTheirCommitOrder) {
    constexpr int kWriters = 8;
    constexpr int kSteps = 25;
    Heard heard;
    auto sub = db->listen(at("race"), heard.handler());
    heard.waitFor(1);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int k = 1; k <= kSteps; ++k) {
                Status s = (k % 2) ? set(at("race/w" + std::to_string(w)), k)
                                   : update({{at("race/w" + std::to_string(w)), k},
                                             {at("race/total"), serverIncrement(1)}});
                EXPECT_TRUE(s.ok()) << s.toString();
            }
        });
    }
    for (auto& t : writers) t.join();
    const Value final = value("race");
    EXPECT_EQ(final["total"], kWriters * (kSteps / 2));
    ASSERT_TRUE(heard.waitForWhole(final)) << heard.text();

    std::map<std::string, int> last;
    int lastTotal = 0;
    for (const Value& whole : heard.wholes()) {
        if (!whole.is_object()) continue;
        for (const auto& [k, v] : whole.items()) {
            if (k == "total") {
                EXPECT_GE(v.get<int>(), lastTotal) << "the shared counter went back";
                lastTotal = v.get<int>();
                continue;
            }
            EXPECT_GE(v.get<int>(), last[k]) << k << " went back";
            last[k] = v.get<int>();
        }
    }
}

}  // namespace quorin::conformance
