/*
 * Checks how a moment is turned into the passed fraction of a calendar period, into a countdown to
 * a target, and into a short duration text. Moments are passed in as arguments, so no test depends
 * on the current time. Unusable input (an invalid date, an unset target, a NaN) must give a zero
 * result.
 */
#include "Core/Time/TimeProgress.h"
#include "Core/Time/Countdown.h"
#include "Core/Time/DurationText.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Period = TimeProgress::Period;
// Weekdays are numbered from Sunday here, unlike QDate::dayOfWeek(), where Monday is 1 and Sunday
// is 7.
constexpr int Sunday = 1;
constexpr int Monday = 2;

// In UTC a day has 24 hours, so the expected fractions can be written as plain divisions.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

TEST(TimeProgress, givesThePartOfEachPeriodPassed)
{
    struct Case
    {
        const char *name;
        Period period;
        QDateTime moment;
        int firstWeekday;
        double expected;
    };
    // Whole days before the moment are counted: 31 in January plus 28 in February put 29 February
    // 2028 at 59 of 366.
    const Case cases[] = {
        {"midnight starts the day", Period::Day, utc(2026, 3, 10), Monday, 0},
        {"12:30 is 52%", Period::Day, utc(2026, 3, 10, 12, 30), Monday, 12.5 / 24},
        {"23:59 stays below the whole day",
         Period::Day,
         utc(2026, 3, 10, 23, 59),
         Monday,
         1439.0 / 1440},
        // 2026-03-11 is a Wednesday: two days into a Monday week, three into a Sunday one.
        {"a Monday week", Period::Week, utc(2026, 3, 11), Monday, 2.0 / 7},
        {"a Sunday week", Period::Week, utc(2026, 3, 11), Sunday, 3.0 / 7},
        {"a Sunday starts a Sunday week", Period::Week, utc(2026, 3, 15), Sunday, 0},
        {"a Sunday ends a Monday week", Period::Week, utc(2026, 3, 15), Monday, 6.0 / 7},
        {"half of February", Period::Month, utc(2026, 2, 15), Monday, 14.0 / 28},
        {"New Year", Period::Year, utc(2026, 1, 1), Monday, 0},
        {"the leap day of 2028", Period::Year, utc(2028, 2, 29), Monday, 59.0 / 366},
        {"an invalid moment", Period::Year, QDateTime(), Monday, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(TimeProgress::through(c.period, c.moment, c.firstWeekday), c.expected, 1e-9);
    }
}

TEST(TimeProgress, aDaylightSavingDayFollowsItsRealLength)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // 29 March 2026 has 23 hours: noon there is 11 of them.
    const QDateTime noon(QDate(2026, 3, 29), QTime(12, 0), berlin);
    EXPECT_NEAR(TimeProgress::through(Period::Day, noon, Monday), 11.0 / 23, 1e-9);
    // The end is the next local midnight. Adding 24 hours to the start of this day would give
    // 01:00 on the 30th.
    EXPECT_EQ(TimeProgress::end(Period::Day, noon, Monday),
              QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin));
}

TEST(Countdown, countsInTheLargestUnitThatFits)
{
    const QDateTime now = utc(2026, 3, 10, 23, 0);
    const QDateTime ten = utc(2026, 3, 10, 22, 0);
    struct Case
    {
        const char *name;
        QDateTime target;
        QDateTime now;
        Countdown expected;
    };
    // Each unit rounds its own way. Minutes round up, so 3541 s is 60; hours round down, so 23 h
    // 59 m is 23; days count the midnights crossed, so 25.5 h from 23:00 is 2 but 25 h from 22:00
    // is 1.
    const Case cases[] = {
        {"past", now.addSecs(-5), now, {Countdown::Unit::Done, 0}},
        {"exactly now", now, now, {Countdown::Unit::Done, 0}},
        {"unset", QDateTime(), now, {Countdown::Unit::Done, 0}},
        {"30 s is a minute", now.addSecs(30), now, {Countdown::Unit::Minutes, 1}},
        {"59 m 1 s is 60 minutes", now.addSecs(59 * 60 + 1), now, {Countdown::Unit::Minutes, 60}},
        {"one hour", now.addSecs(3600), now, {Countdown::Unit::Hours, 1}},
        {"23 h 59 m", now.addSecs(23 * 3600 + 59 * 60), now, {Countdown::Unit::Hours, 23}},
        {"25.5 h crosses two midnights", utc(2026, 3, 12, 0, 30), now, {Countdown::Unit::Days, 2}},
        {"25 h from 22:00 crosses one", utc(2026, 3, 11, 23, 0), ten, {Countdown::Unit::Days, 1}},
        {"a year", utc(2027, 3, 10, 23, 0), now, {Countdown::Unit::Days, 365}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Countdown::left(c.target, c.now), c.expected);
    }
}

TEST(DurationText, keepsTheTwoLargestWholeUnits)
{
    // The rest is cut off, not rounded: 2759 s stays at 45 m although a minute more is one second
    // away.
    EXPECT_EQ(DurationText::compact(45 * 60 + 59), u"45 m");
    EXPECT_EQ(DurationText::compact(3 * 3600 + 25 * 60), u"3 h 25 m");
    EXPECT_EQ(DurationText::compact(2 * 86400 + 5 * 3600 + 59 * 60), u"2 d 5 h");
    EXPECT_EQ(DurationText::compact(59), u"0 m");
    EXPECT_EQ(DurationText::compact(std::numeric_limits<double>::quiet_NaN()), u"0 m");
}
