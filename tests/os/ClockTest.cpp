/*
 * Checks the two base clocks and CurrentClock. VirtualClock starts at 0 and moves only when slept,
 * advanced or waited out, so timed code runs instantly and repeatably; sleptMs counts only sleeps.
 * SystemClock follows real time. CurrentClock returns the clock of the environment a TestMachine
 * installs, and the system clock once none is installed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/Clock.h"
#include "os/Environment.h"
#include "tests/support/TestMachine.h"

namespace platform {
namespace {

TEST(VirtualClockTest, SleepsAndAdvancesMoveTimeExactly) {
    base::VirtualClock clock;
    EXPECT_EQ(clock.nowMs(), 0u);
    clock.sleepMs(1000);
    clock.sleepMs(0);
    clock.advance(300000);
    clock.sleepMs(500);
    // now is 1000 + 0 + 300000 + 500 = 301500; advance is not a sleep, so sleptMs is 1000 + 0 +
    // 500 = 1500.
    EXPECT_EQ(clock.nowMs(), 301500u);
    EXPECT_EQ(clock.sleptMs(), 1500u);
}

TEST(VirtualClockTest, WaitThatRunsOutAdvancesByTheWholeTimeout) {
    base::VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(mutex);
    // A predicate that never holds makes the wait run out, and the virtual clock jumps by the full
    // 300000 ms without real waiting; a zero timeout moves nothing.
    EXPECT_FALSE(clock.waitFor(lock, cv, 300000, [] { return false; }));
    EXPECT_EQ(clock.nowMs(), 300000u);
    EXPECT_FALSE(clock.waitFor(lock, cv, 0, [] { return false; }));
    EXPECT_EQ(clock.nowMs(), 300000u);
    // The lock is held again on return, as with a std::condition_variable wait.
    EXPECT_TRUE(lock.owns_lock());
}

TEST(VirtualClockTest, WaitWhoseConditionHoldsTakesNoTime) {
    base::VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(clock.waitFor(lock, cv, 5000, [] { return true; }));
    // The predicate is checked first; when it already holds, no virtual time passes.
    EXPECT_EQ(clock.nowMs(), 0u);
}

TEST(VirtualClockTest, EndlessWaitEndsWhenAnotherThreadSignals) {
    base::VirtualClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread worker([&] {
        // The worker's sleep advances the virtual clock instead of blocking for two real seconds.
        clock.sleepMs(2000);
        std::lock_guard<std::mutex> guard(mutex);
        done = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // With kInfiniteWait the wait can only end through the worker, which sets done under the
        // same mutex before notifying.
        EXPECT_TRUE(clock.waitFor(lock, cv, base::kInfiniteWait, [&] { return done; }));
    }
    worker.join();
    // Only the worker's sleep counts; the endless wait added nothing to sleptMs.
    EXPECT_EQ(clock.sleptMs(), 2000u);
}

TEST(VirtualClockTest, ThreadsSleepingAtOnceAddUp) {
    base::VirtualClock clock;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) clock.sleepMs(10);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 threads × 50 sleeps × 10 ms = 2000: sleeps from different threads add up instead of
    // overlapping, and none is lost.
    EXPECT_EQ(clock.sleptMs(), 2000u);
    EXPECT_EQ(clock.nowMs(), 2000u);
}

TEST(SystemClockTest, WaitReturnsTheConditionAndTimeDoesNotGoBack) {
    base::SystemClock clock;
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(mutex);
    uint64_t before = clock.nowMs();
    // With a 1 ms real timeout and a false predicate the wait returns false.
    EXPECT_FALSE(clock.waitFor(lock, cv, 1, [] { return false; }));
    EXPECT_TRUE(clock.waitFor(lock, cv, 1000, [] { return true; }));
    EXPECT_GE(clock.nowMs(), before);
}

TEST(CurrentClockTest, IsTheEnvironmentsClockOrTheSystemClock) {
    {
        tarvik::testing::TestMachine machine;
        // While the TestMachine lives, CurrentClock is its virtual clock, so the 700 ms sleep
        // shows up there.
        EXPECT_EQ(&base::CurrentClock(), &machine.clock());
        base::CurrentClock().sleepMs(700);
        EXPECT_EQ(machine.clock().nowMs(), 700u);
    }
    // Once the machine is destroyed, CurrentClock falls back to the system clock.
    EXPECT_NE(dynamic_cast<base::SystemClock*>(&base::CurrentClock()), nullptr);
}

}  // namespace
}  // namespace platform
