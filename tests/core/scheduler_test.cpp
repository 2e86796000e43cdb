// The app's scheduler on Qt timers and the tests' manual clock keep the same contract: due
// order, repeats, cancelling (also from inside a task), and tasks dropped with their context.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <string>

#include "src/core/scheduler.h"
#include "tests/core/manualscheduler.h"

namespace quorin {
namespace {

using Ms = Scheduler::Ms;

// Schedules the same story on `s`: a at 30, b at 10, c every 20 (cancelled from its third
// run), d at 15 with a context destroyed before it runs, e at 25 cancelled at once.
void story(Scheduler& s, std::string& log, std::unique_ptr<QObject>& context) {
    s.after(Ms{30}, [&log] { log += "a"; });
    s.after(Ms{10}, [&log] { log += "b"; });
    auto id = std::make_shared<Scheduler::Id>();
    auto runs = std::make_shared<int>(0);
    *id = s.every(Ms{20}, Ms{20}, [&log, &s, id, runs] {
        log += "c";
        if (++*runs == 3) s.cancel(*id);
    });
    context = std::make_unique<QObject>();
    s.after(Ms{15}, [&log] { log += "d"; }, context.get());
    const Scheduler::Id e = s.after(Ms{25}, [&log] { log += "e"; });
    s.cancel(e);
}

TEST(ManualScheduler, RunsDueTasksInOrderOnlyWhenAdvanced) {
    testing::ManualScheduler s;
    std::string log;
    std::unique_ptr<QObject> context;
    story(s, log, context);
    context.reset();
    EXPECT_EQ(log, "");
    s.advance(Ms{9});
    EXPECT_EQ(log, "");
    s.advance(Ms{1});
    EXPECT_EQ(log, "b");
    s.advance(Ms{100});
    EXPECT_EQ(log, "bcacc");
    EXPECT_EQ(s.pending(), 0u);
    EXPECT_EQ(s.now(), Ms{110});
}

TEST(TimerScheduler, KeepsTheSameContractOnQtTimers) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    TimerScheduler s;
    std::string log;
    std::unique_ptr<QObject> context;
    story(s, log, context);
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 5; }, 5000)) << log;
    QTest::qWait(60);
    EXPECT_EQ(log, "bcacc");
}

}  // namespace
}  // namespace quorin
