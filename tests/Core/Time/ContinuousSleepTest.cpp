/*
 * Checks a sleep whose deadline is measured on the boot clock, which keeps running while the
 * machine is suspended. Three tests pass in a clock of their own, move it, and call recheck() or
 * recheckAll() as a resume would. The last test uses the real clock and waits for the event loop
 * to deliver the end.
 */
#include "Core/Time/ContinuousSleep.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(ContinuousSleep, recheckAfterResumeFiresOnlyPastTheDeadline)
{
    nanoseconds boot = hours(1);
    // The clock function refers to the local variable, so adding to it moves time for the sleep at
    // once.
    ContinuousSleep sleep([&] { return boot; }, nullptr);
    QSignalSpy elapsed(&sleep, &ContinuousSleep::elapsed);
    sleep.start(minutes(5));
    EXPECT_EQ(sleep.remaining(), minutes(5));

    boot += minutes(4);
    sleep.recheck();
    EXPECT_EQ(elapsed.count(), 0);
    EXPECT_EQ(sleep.remaining(), minutes(1));

    // The machine slept through the deadline: the resume check ends it.
    boot += minutes(30);
    sleep.recheck();
    EXPECT_EQ(elapsed.count(), 1);
    EXPECT_FALSE(sleep.isActive());

    // The sleep became inactive when it ended, so a further check must not report it again.
    sleep.recheck();
    EXPECT_EQ(elapsed.count(), 1);
}

TEST(ContinuousSleep, resumeChecksEverySleep)
{
    nanoseconds boot = hours(1);
    ContinuousSleep shortSleep([&] { return boot; }, nullptr);
    ContinuousSleep longSleep([&] { return boot; }, nullptr);
    QSignalSpy shortElapsed(&shortSleep, &ContinuousSleep::elapsed);
    QSignalSpy longElapsed(&longSleep, &ContinuousSleep::elapsed);
    shortSleep.start(minutes(5));
    longSleep.start(hours(5));
    boot += hours(1);
    // The clock stands at 2 h. The short deadline was 1 h 5 min and has passed, while the long one
    // is at 6 h.
    ContinuousSleep::recheckAll();
    EXPECT_EQ(shortElapsed.count(), 1);
    EXPECT_EQ(longElapsed.count(), 0);
    EXPECT_TRUE(longSleep.isActive());
}

TEST(ContinuousSleep, stoppedSleepNeverFires)
{
    nanoseconds boot = hours(1);
    ContinuousSleep sleep([&] { return boot; }, nullptr);
    QSignalSpy elapsed(&sleep, &ContinuousSleep::elapsed);
    sleep.start(seconds(10));
    // Stopping discards the deadline, so the check two hours later finds nothing to report.
    sleep.stop();
    boot += hours(2);
    sleep.recheck();
    EXPECT_EQ(elapsed.count(), 0);
}

TEST(ContinuousSleep, kernelDeadlineWakesTheEventLoop)
{
    // A deadline already reached: the boot-time timer is readable at once,
    // so this waits on the descriptor, not on the clock.
    ContinuousSleep sleep;
    QSignalSpy elapsed(&sleep, &ContinuousSleep::elapsed);
    sleep.start(milliseconds(0));
    // The 5000 ms are an upper limit: wait() returns as soon as the signal arrives.
    EXPECT_TRUE(elapsed.wait(5000));
    EXPECT_EQ(elapsed.count(), 1);
    EXPECT_FALSE(sleep.isActive());
}
