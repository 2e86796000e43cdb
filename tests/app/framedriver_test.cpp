// The frame driver: no frames while idle, a wake from any thread brings frames until the pass
// reports nothing pending, and the calls by operation name.
#include "src/core/framedriver.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <thread>

namespace quorin {
namespace {

class Target : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void ping() { ++pings; }
    int pings = 0;
};

TEST(FrameDriverTest, IdleDriverRunsNoFrames) {
    int passes = 0;
    FrameDriver driver([&] {
        ++passes;
        return false;
    });
    QTest::qWait(200);
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(driver.running());
}

TEST(FrameDriverTest, WakeFromAnotherThreadRunsFramesUntilNothingIsPending) {
    std::atomic<int> pending{0};
    int passes = 0;
    FrameDriver driver([&] {
        ++passes;
        // Three frames of work, then idle.
        return pending.fetch_sub(1) > 1;
    });
    std::thread worker([&] {
        pending = 3;
        driver.wake();
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= 3 && !driver.running(); }, 5000));
    const int settled = passes;
    QTest::qWait(150);
    EXPECT_EQ(passes, settled) << "the driver kept ticking with nothing pending";
    EXPECT_EQ(settled, 3);
}

TEST(FrameDriverTest, WakeDuringAPassIsNotLost) {
    int passes = 0;
    FrameDriver* self = nullptr;
    FrameDriver driver([&] {
        // The first pass raises new work (as a completion racing the pass would) and still
        // answers "nothing pending"; the second frame must come anyway.
        if (++passes == 1) self->wake();
        return false;
    });
    self = &driver;
    driver.wake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(passes, 2);
}

TEST(FrameDriverTest, StoppedDriverIgnoresWakes) {
    int passes = 0;
    FrameDriver driver([&] {
        ++passes;
        return true;
    });
    driver.stop();
    driver.wake();
    QTest::qWait(100);
    EXPECT_EQ(passes, 0);
}

TEST(FrameDriverTest, DelayedCallRunsTheOperationByName) {
    Target target;
    EXPECT_TRUE(FrameDriver::callLater(&target, "ping", 20));
    EXPECT_FALSE(FrameDriver::callLater(&target, "noSuchOperation", 20));
    EXPECT_EQ(target.pings, 0) << "the call ran before its delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.pings == 1; }, 5000));
}

TEST(FrameDriverTest, DelayedCallOfADestroyedTargetDoesNothing) {
    auto* target = new Target;
    EXPECT_TRUE(FrameDriver::callLater(target, "ping", 30));
    delete target;
    QTest::qWait(100);  // a crash or a use after free would show here (and under ASan)
    SUCCEED();
}

TEST(FrameDriverTest, RepeatingCallRunsFirstAfterItsDelayThenEveryPeriod) {
    Target target;
    QTimer* timer = FrameDriver::callRepeating(&target, "ping", 30, 20);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(target.pings, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.pings >= 4; }, 5000));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(FrameDriver::callRepeating(&target, "noSuchOperation", 10, 10), nullptr);
}

}  // namespace
}  // namespace quorin

#include "framedriver_test.moc"
