/*
 * Checks when the sun rises and sets at a place and whether a given moment counts as night. The
 * first tests cover the sun calculation alone. The next two hand a mode, a time, an optional place
 * and stored hours to `isNight`, which in automatic mode follows the sun if there is a place. The
 * last test reads the mode, hours and place from stored settings, the same inputs `isNight` takes.
 */
#include "Core/Look/NightMode.h"
#include "Core/Settings/Defaults.h"
#include "Core/Sky/Sun.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QTimeZone s_utc = QTimeZone::utc();

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), s_utc);
}

} // namespace

// The expected times are in UTC, an hour behind London's summer clocks. Each may be off by up to
// two seconds in either direction.
TEST(Sun, londonOnMidsummer2026)
{
    const Sun::Day day = Sun::day(utc(2026, 6, 21, 9, 0), 51.5, -0.13, s_utc);
    ASSERT_EQ(day.kind, Sun::Day::Kind::Normal);
    EXPECT_LE(std::abs(day.sunrise.secsTo(utc(2026, 6, 21, 3, 44, 22))), 2)
        << day.sunrise.toString(Qt::ISODate).toStdString();
    EXPECT_LE(std::abs(day.sunset.secsTo(utc(2026, 6, 21, 20, 22, 39))), 2)
        << day.sunset.toString(Qt::ISODate).toStdString();
    // Any moment of the same day gives the same answer.
    EXPECT_EQ(Sun::day(utc(2026, 6, 21, 23, 59), 51.5, -0.13, s_utc), day);
}

// Near the poles the sun may not cross the horizon for a whole day, and the kind tells which way.
// The southern case uses the same June date as the first, so losing the sign of the latitude would
// fail it.
TEST(Sun, polarDayAndNight)
{
    struct Case
    {
        const char *name;
        QDateTime date;
        double latitude;
        Sun::Day::Kind expected;
    };
    const Case cases[] = {
        {"78 north in late June", utc(2026, 6, 25, 12, 0), 78, Sun::Day::Kind::AlwaysUp},
        {"78 north in late December", utc(2026, 12, 25, 12, 0), 78, Sun::Day::Kind::AlwaysDown},
        {"78 south in late June", utc(2026, 6, 25, 12, 0), -78, Sun::Day::Kind::AlwaysDown},
        {"the equator", utc(2026, 12, 25, 12, 0), 0, Sun::Day::Kind::Normal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sun::day(c.date, c.latitude, 15, s_utc).kind, c.expected);
    }
}

TEST(NightMode, isNightByMode)
{
    struct Case
    {
        const char *name;
        NightMode mode;
        QTime time;
        NightHours hours;
        bool expected;
    };
    // Hours are minutes after midnight: 21:00 to 06:00, then 09:00 to 17:00, then 22:00 to 07:00.
    const NightHours standard{1260, 360};
    const NightHours office{540, 1020};
    const NightHours late{1320, 420};
    // The start belongs to the night and the end does not. A start later than the end spans
    // midnight, and equal values mean the whole day. A start of 2000 is never reached, as a day
    // ends at minute 1439, so only the time before 06:00 is night. Automatic mode has no place
    // here and uses 21:00 to 06:00: `late` would give the opposite answer at both 21:30 and 06:30,
    // which shows that the stored hours are ignored.
    const Case cases[] = {
        {"off", NightMode::Off, {23, 0}, standard, false},
        {"always", NightMode::Always, {12, 0}, standard, true},
        {"hours: start is night", NightMode::Hours, {21, 0}, standard, true},
        {"hours: before end is night", NightMode::Hours, {5, 59}, standard, true},
        {"hours: end is day", NightMode::Hours, {6, 0}, standard, false},
        {"hours: before start is day", NightMode::Hours, {20, 59}, standard, false},
        {"daytime hours: start", NightMode::Hours, {9, 0}, office, true},
        {"daytime hours: before end", NightMode::Hours, {16, 59}, office, true},
        {"daytime hours: end", NightMode::Hours, {17, 0}, office, false},
        {"daytime hours: before start", NightMode::Hours, {8, 59}, office, false},
        {"equal start and end", NightMode::Hours, {12, 0}, {600, 600}, true},
        {"start past the day's minutes", NightMode::Hours, {23, 59}, {2000, 360}, false},
        {"start past the day's minutes, early", NightMode::Hours, {5, 0}, {2000, 360}, true},
        {"automatic ignores stored hours at 21:30", NightMode::Automatic, {21, 30}, late, true},
        {"automatic ignores stored hours at 06:30", NightMode::Automatic, {6, 30}, late, false},
        {"automatic 05:59", NightMode::Automatic, {5, 59}, standard, true},
        {"automatic 20:59", NightMode::Automatic, {20, 59}, standard, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now(QDate(2026, 3, 10), c.time, s_utc);
        EXPECT_EQ(isNight(c.mode, now, std::nullopt, c.hours, s_utc), c.expected);
    }
}

TEST(NightMode, automaticFollowsTheSunAtThePlace)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        Sun::Place place;
        bool expected;
    };
    const Sun::Place london{51.5, -0.13};
    // The first four times lie a few minutes either side of the sunrise at 03:44 and the sunset at
    // 20:22 expected above. In polar night even noon is night, and in polar day half past midnight
    // is not. Coordinates 0, 0 are a point on the equator with sunrise near 06:00 UTC, so 05:00 is
    // night there.
    const Case cases[] = {
        {"before sunrise", utc(2026, 6, 21, 3, 40), london, true},
        {"after sunrise", utc(2026, 6, 21, 3, 50), london, false},
        {"before sunset", utc(2026, 6, 21, 20, 20), london, false},
        {"after sunset", utc(2026, 6, 21, 20, 25), london, true},
        {"21:30 is still day at midsummer", utc(2026, 6, 21, 19, 30), london, false},
        {"polar day", utc(2026, 6, 25, 0, 30), {78, 15}, false},
        {"polar night", utc(2026, 12, 25, 12, 0), {78, 15}, true},
        {"place at 0, 0 at noon", utc(2026, 3, 10, 12, 0), {0, 0}, false},
        {"place at 0, 0 at 05:00", utc(2026, 3, 10, 5, 0), {0, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isNight(NightMode::Automatic, c.now, c.place, {}, s_utc), c.expected);
    }
}

// The same defaults pass through three stages: nothing stored, unusable values, then valid ones.
TEST(NightMode, readsItsInputsFromTheDefaults)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    EXPECT_EQ(nightMode(defaults), NightMode::Automatic);
    EXPECT_EQ(nightHours(defaults), (NightHours{1260, 360}));
    EXPECT_EQ(weatherPlace(defaults), std::nullopt);

    // An unknown mode falls back to automatic, and text where minutes are expected gives the
    // default of 1260. The number 2000 is passed on although it exceeds a day, so code that uses
    // the hours has to cope with such values.
    defaults.setString("nightMode", "sometimes");
    defaults.setString("nightStart", "21:00");
    defaults.setInteger("nightEnd", 2000);
    defaults.setString("weatherPlace", "Oslo");
    EXPECT_EQ(nightMode(defaults), NightMode::Automatic) << "unknown mode";
    EXPECT_EQ(nightHours(defaults), (NightHours{1260, 2000})) << "not clamped";
    EXPECT_EQ(weatherPlace(defaults), (Sun::Place{0, 0})) << "a name without coordinates";

    // The place name is still stored from above, so adding the two coordinates is enough to move
    // the place away from 0, 0.
    defaults.setString("nightMode", "hours");
    defaults.setDouble("weatherLatitude", 59.9);
    defaults.setDouble("weatherLongitude", 10.75);
    EXPECT_EQ(nightMode(defaults), NightMode::Hours);
    EXPECT_EQ(weatherPlace(defaults), (Sun::Place{59.9, 10.75}));
    defaults.setString("weatherPlace", "");
    EXPECT_EQ(weatherPlace(defaults), std::nullopt);
}
