/*
 * Checks a timer that reports when the wall clock passes a whole second or minute. The tests never
 * wait: a manual clock supplies the time, and the wake-up is delivered by hand or through
 * rearmAll(). After either one the timer compares the clock with its target, reports at most one
 * turn, and takes a new target from the current time. The first test covers the boundary
 * calculation alone, without a running timer.
 */
#include "Core/Time/BoundaryTimer.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QDateTime at(QTime time)
{
    // A fixed date in UTC keeps the machine's own time zone and daylight saving changes out of the
    // results.
    return QDateTime(QDate(2024, 3, 1), time, QTimeZone::utc());
}

// Stands in for the event loop delivering the timer's wake-up.
void wake(BoundaryTimer &timer)
{
    // Finds the timer's inner QTimer among its children, so this helper depends on that object
    // being owned by the BoundaryTimer.
    QTimer *inner = timer.findChild<QTimer *>();
    ASSERT_NE(inner, nullptr);
    // Emits the signal by name, which runs the connected code at once without an event loop or a
    // real delay.
    QMetaObject::invokeMethod(inner, "timeout");
}

} // namespace

TEST(BoundaryTimer, nextBoundaryIsStrictlyAfterTheMoment)
{
    using Unit = BoundaryTimer::Unit;
    struct Case
    {
        const char *name;
        QDateTime moment;
        Unit unit;
        QDateTime expected;
    };
    // A moment exactly on a boundary moves on to the next one, or a timer firing on time would aim
    // at the same instant again. The row before 1970 needs rounding down: it lies at -500 ms, and
    // cutting towards zero would give one second past midnight instead of midnight.
    const Case cases[] = {
        {"mid second", at(QTime(10, 0, 5, 400)), Unit::Second, at(QTime(10, 0, 6))},
        {"on a second goes to the next", at(QTime(10, 0, 5)), Unit::Second, at(QTime(10, 0, 6))},
        {"mid minute", at(QTime(10, 0, 5, 400)), Unit::Minute, at(QTime(10, 1))},
        {"on a minute goes to the next", at(QTime(10, 1)), Unit::Minute, at(QTime(10, 2))},
        {"last minute of the day",
         at(QTime(23, 59, 30)),
         Unit::Minute,
         QDateTime(QDate(2024, 3, 2), QTime(0, 0), QTimeZone::utc())},
        {"before 1970",
         QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc()),
         Unit::Second,
         QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoundaryTimer::nextBoundary(c.moment, c.unit), c.expected);
    }
}

TEST(BoundaryTimer, firesOncePerTurnAndRearmsFromTheWallClock)
{
    ManualClock clock(at(QTime(10, 0, 20)));
    BoundaryTimer timer(clock, BoundaryTimer::Unit::Minute);
    QSignalSpy fired(&timer, &BoundaryTimer::boundary);
    timer.start();
    // The target is a wall-clock time, 40 s ahead of 10:00:20, not a running interval.
    EXPECT_EQ(timer.target(), at(QTime(10, 1)));

    // Woken a little before the turn: no report, still aiming at 10:01.
    clock.set(at(QTime(10, 0, 59, 990)));
    wake(timer);
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(timer.target(), at(QTime(10, 1)));

    // 3 ms late. The next target is still 10:02 sharp, so lateness does not add up from turn to
    // turn.
    clock.set(at(QTime(10, 1, 0, 3)));
    wake(timer);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(timer.target(), at(QTime(10, 2)));

    // A long sleep: one report, then the next turn after the new time.
    clock.set(at(QTime(14, 37, 12)));
    wake(timer);
    // The clock went from 10:01 to 14:37, past 276 minute turns from 10:02 on, and they are merged
    // into a single report.
    EXPECT_EQ(fired.count(), 2);
    EXPECT_EQ(timer.target(), at(QTime(14, 38)));
    EXPECT_TRUE(timer.isActive());
}

TEST(BoundaryTimer, resumeReportsAMissedTurnAndAimsAtTheNextOne)
{
    ManualClock clock(at(QTime(10, 0, 20)));
    BoundaryTimer seconds(clock, BoundaryTimer::Unit::Second);
    BoundaryTimer minutes(clock, BoundaryTimer::Unit::Minute);
    // Never started, to show that a general rearm neither wakes an idle timer nor reports for it.
    BoundaryTimer stopped(clock, BoundaryTimer::Unit::Minute);
    QSignalSpy secondTurns(&seconds, &BoundaryTimer::boundary);
    QSignalSpy minuteTurns(&minutes, &BoundaryTimer::boundary);
    QSignalSpy stoppedTurns(&stopped, &BoundaryTimer::boundary);
    seconds.start();
    minutes.start();

    // Awake again before any turn: nothing to report.
    clock.set(at(QTime(10, 0, 20, 500)));
    // A static call that reaches the running timers without being handed them, as a resume from
    // suspend would need.
    BoundaryTimer::rearmAll();
    EXPECT_EQ(secondTurns.count(), 0);
    // Half a second passed, short of the next second at 10:00:21 and of the next minute at 10:01.
    EXPECT_EQ(minutes.target(), at(QTime(10, 1)));

    // After a long suspend both report once and aim past the new time.
    clock.set(at(QTime(11, 30, 0, 250)));
    BoundaryTimer::rearmAll();
    EXPECT_EQ(secondTurns.count(), 1);
    EXPECT_EQ(minuteTurns.count(), 1);
    // With 250 ms gone in the current second, the next whole one is 11:30:01.
    EXPECT_EQ(seconds.target(), at(QTime(11, 30, 1)));
    EXPECT_EQ(minutes.target(), at(QTime(11, 31)));
    EXPECT_EQ(stoppedTurns.count(), 0);
    EXPECT_FALSE(stopped.isActive());
}
