/*
 * Checks where a moment falls within its day or night and which sunrise or sunset comes next, then
 * the coarser sky chosen from the hour alone. The position is tried without a place, at a place
 * where the sun does not rise or set, and at one with an ordinary day. Everything runs in UTC, so
 * the machine's time zone has no influence.
 */
#include "Core/Sky/SolarPosition.h"
#include "Core/Sky/Sky.h"
#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QTimeZone s_utc = QTimeZone::utc();

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), s_utc);
}

} // namespace

TEST(SolarPosition, withoutAPlaceTheDayRunsFromSixToSix)
{
    struct Case
    {
        const char *name;
        QDateTime date;
        SolarPosition expected;
    };
    // Each period includes its start and excludes its end, so 18:00 is night with progress 0 and
    // its next change is 06:00 the day after. At 03:00 the night began the evening before.
    const Case cases[] = {
        {"noon is half the day", at(10, 12), {true, 0.5, at(10, 18)}},
        {"03:00 is nine of twelve night hours", at(10, 3), {false, 0.75, at(10, 6)}},
        {"sunrise itself is day", at(10, 6), {true, 0, at(10, 18)}},
        {"sunset itself is night", at(10, 18), {false, 0, at(11, 6)}},
        {"21:00 is a quarter into the night", at(10, 21), {false, 0.25, at(11, 6)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SolarPosition position = SolarPosition::at(c.date, std::nullopt, s_utc);
        EXPECT_EQ(position.isDay, c.expected.isDay);
        EXPECT_NEAR(position.progress, c.expected.progress, 1e-9);
        EXPECT_EQ(position.next, c.expected.next);
    }
}

// With no sunrise or sunset there is no next change, and progress is the share of the 24-hour day:
// 18 / 24 = 0.75 and 6 / 24 = 0.25.
TEST(SolarPosition, polarDaysFollowTheClock)
{
    const QDateTime date(QDate(2026, 12, 25), QTime(18, 0), s_utc);
    const SolarPosition night = SolarPosition::at(date, Sun::Place{78, 15}, s_utc);
    EXPECT_FALSE(night.isDay);
    EXPECT_EQ(night.next, std::nullopt);
    EXPECT_NEAR(night.progress, 0.75, 1e-9);

    const QDateTime summer(QDate(2026, 6, 25), QTime(6, 0), s_utc);
    const SolarPosition day = SolarPosition::at(summer, Sun::Place{78, 15}, s_utc);
    EXPECT_TRUE(day.isDay);
    EXPECT_NEAR(day.progress, 0.25, 1e-9);
}

TEST(SolarPosition, aPlaceUsesItsSunriseAndSunset)
{
    const Sun::Place london{51.5, -0.13};
    const QDateTime noon(QDate(2026, 6, 21), QTime(12, 0), s_utc);
    // The expected sunset comes from the same solar calculation instead of a fixed time, so this
    // checks how the position uses it. So near the zero meridian, 12:00 UTC lies close to the
    // middle of the day.
    const Sun::Day sun = Sun::day(noon, london.latitude, london.longitude, s_utc);
    const SolarPosition position = SolarPosition::at(noon, london, s_utc);
    EXPECT_TRUE(position.isDay);
    EXPECT_EQ(position.next, sun.sunset);
    EXPECT_GT(position.progress, 0.4);
    EXPECT_LT(position.progress, 0.6);
}

TEST(Sky, byLocalHour)
{
    struct Case
    {
        int hour;
        Sky expected;
    };
    // Both sides of every change are listed: twilight covers hours 5 and 6, then 18 and 19. Hour 0
    // shows that night continues past midnight.
    const Case cases[] = {{4, Sky::Night},
                          {5, Sky::Twilight},
                          {6, Sky::Twilight},
                          {7, Sky::Day},
                          {17, Sky::Day},
                          {18, Sky::Twilight},
                          {19, Sky::Twilight},
                          {20, Sky::Night},
                          {0, Sky::Night}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hour);
        EXPECT_EQ(skyAtHour(c.hour), c.expected);
    }
}
