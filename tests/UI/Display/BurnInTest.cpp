/*
 * Checks the offset that BurnIn works out from the time alone: two waves of different periods
 * around a fixed reference moment, rounded to whole points.
 */
#include "UI/Display/BurnIn.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(BurnIn, wandersWithinEightPointsOnThirtyAndFortyOneMinutePeriods)
{
    struct Case
    {
        const char *name;
        qint64 secondsSinceReference;
        QPoint expected;
    };
    // The values fit 8 * sin(2 * pi * t / period), with 1800 s across and 2460 s down. At 450 s
    // that gives 8 * sin(90°) = 8 and 8 * sin(65.9°) = 7.3, rounded to 7.
    const Case cases[] = {
        {"at the reference both are at rest", 0, {0, 0}},
        {"a quarter of 30 min is the far right", 450, {8, 7}},
        {"three quarters of 30 min is the far left", 1350, {-8, -2}},
        {"a quarter of 41 min is the far bottom", 615, {7, 8}},
        {"a full horizontal period is back at rest", 1800, {0, -8}},
    };
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BurnIn::offset(reference.addSecs(c.secondsSinceReference)), c.expected);
    }
}

TEST(BurnIn, neverLeavesItsReach)
{
    const QDateTime start(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc());
    for (qint64 minute = 0; minute < 24 * 60; ++minute) {
        const QPoint shift = BurnIn::offset(start.addSecs(minute * 60));
        ASSERT_LE(std::abs(shift.x()), BurnIn::Reach);
        ASSERT_LE(std::abs(shift.y()), BurnIn::Reach);
    }
}
