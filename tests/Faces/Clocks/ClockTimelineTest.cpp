/*
 * Checks the arithmetic behind the clocks without painting: hand angles for a moment, how often a
 * face redraws, which moment a redraw shows, and the text of the long date. A timeline ties two of
 * these together, as its redraw() says when to draw next and its entry() rounds the present moment
 * down to the same step. Zones and locales are passed in, so the results don't depend on the
 * machine.
 */
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The default zone of at() and the zone the angles are read in, so the hours written in the table
// are the hours on the dial.
const QTimeZone utc = QTimeZone::utc();

QDateTime at(int h, int m, int s, int ms = 0, const QTimeZone &zone = utc)
{
    return QDateTime(QDate(2024, 3, 1), QTime(h, m, s, ms), zone);
}

} // namespace

// Angles run clockwise from 12. The hour hand moves 30 degrees an hour and half a degree a minute,
// leaving the seconds out: 10:10:30 gives 300 + 5 = 305. The minute hand does count seconds, at a
// tenth of a degree each: 60 + 3 = 63. With sweep, half a second adds 3 degrees to the second hand
// and 0.05 to the minute hand.
TEST(ClockTimeline, handAnglesFromTheTime)
{
    struct Case
    {
        const char *name;
        QDateTime moment;
        bool sweep;
        AnalogClockFace::HandAngles expected;
    };
    const Case cases[] = {
        {"midnight", at(0, 0, 0), false, {0, 0, 0}},
        {"noon", at(12, 0, 0), false, {0, 0, 0}},
        {"half past three", at(15, 30, 0), false, {105, 180, 0}},
        {"ten past ten and a half", at(10, 10, 30), false, {305, 63, 180}},
        {"a second before ten past", at(10, 9, 59), false, {304.5, 59.9, 354}},
        {"sweep moves between seconds", at(12, 59, 59, 500), true, {29.5, 359.95, 357}},
        {"without sweep the half second is dropped", at(12, 59, 59, 500), false, {29.5, 359.9, 354}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto angles = AnalogClockFace::handAngles(c.moment, c.sweep, utc);
        EXPECT_NEAR(angles.hour, c.expected.hour, 1e-9);
        EXPECT_NEAR(angles.minute, c.expected.minute, 1e-9);
        EXPECT_NEAR(angles.second, c.expected.second, 1e-9);
    }
}

TEST(ClockTimeline, handAnglesFollowTheZoneGiven)
{
    // 10:10 in London is 19:10 in Tokyo: the hour hand of another city's dial.
    const QDateTime london(QDate(2024, 3, 1), QTime(10, 10), QTimeZone("Europe/London"));
    const auto tokyo = AnalogClockFace::handAngles(london, false, QTimeZone("Asia/Tokyo"));
    // Hour 19 wraps to 7 on the dial, so the hand stands at 215 degrees.
    EXPECT_DOUBLE_EQ(tokyo.hour, (7 + 10 / 60.0) * 30);
    EXPECT_DOUBLE_EQ(tokyo.minute, 60);
}

// For hands the first flag is the sweep and the second says whether the face is current. Off the
// current face the sweep makes no difference: both kinds wait for the minute.
TEST(ClockTimeline, redrawsOnlyAsOftenAsTheScreenNeeds)
{
    struct Case
    {
        const char *name;
        ClockTimeline timeline;
        Redraw expected;
    };
    const Case cases[] = {
        {"digits without seconds", ClockTimeline::clockTimeline(false), Redraw::NextMinute},
        {"digits with seconds", ClockTimeline::clockTimeline(true), Redraw::NextSecond},
        {"sweeping hand on the current face",
         ClockTimeline::handsTimeline(true, true),
         Redraw::NextFrame},
        {"sweeping hand off the current face",
         ClockTimeline::handsTimeline(true, false),
         Redraw::NextMinute},
        {"ticking hand on the current face",
         ClockTimeline::handsTimeline(false, true),
         Redraw::NextSecond},
        {"ticking hand off the current face",
         ClockTimeline::handsTimeline(false, false),
         Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.timeline.redraw(), c.expected);
    }
}

// An entry is never later than the moment it is asked for. Minute timelines cut 10:09:59.700 to
// 10:09:00, second ones to 10:09:59, and the sweeping one returns the moment untouched. A moment
// already on the step stays where it is, so 10:10:00 shows the new minute at once.
TEST(ClockTimeline, entriesFallOnWholeSecondsAndMinutesOfTheLocalDay)
{
    const QTimeZone kathmandu("Asia/Kathmandu"); // +05:45, so local minutes are not UTC's hours
    struct Case
    {
        const char *name;
        ClockTimeline timeline;
        QDateTime now;
        QDateTime expected;
    };
    const Case cases[] = {
        {"a minute clock shows the minute's start",
         ClockTimeline::clockTimeline(false),
         at(10, 9, 59, 700),
         at(10, 9, 0)},
        {"the turn of the minute shows the new minute",
         ClockTimeline::clockTimeline(false),
         at(10, 10, 0),
         at(10, 10, 0)},
        {"a second clock drops the milliseconds",
         ClockTimeline::clockTimeline(true),
         at(10, 9, 59, 700),
         at(10, 9, 59)},
        {"a dial off screen stands at 12",
         ClockTimeline::handsTimeline(true, false),
         at(10, 9, 37, 500),
         at(10, 9, 0)},
        {"a sweeping dial shows the moment itself",
         ClockTimeline::handsTimeline(true, true),
         at(10, 9, 37, 500),
         at(10, 9, 37, 500)},
        {"local minutes in an odd zone",
         ClockTimeline::everyMinute(),
         at(10, 9, 37, 0, kathmandu),
         at(10, 9, 0, 0, kathmandu)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime entry = c.timeline.entry(c.now);
        EXPECT_EQ(entry, c.expected);
        // Two QDateTime values are equal when they name the same instant, even in different zones.
        // Comparing the clock times as well catches an entry that comes back in another zone.
        EXPECT_EQ(entry.time(), c.expected.time()) << "in the moment's own zone";
    }
}

// The locale decides the order as well as the words: English puts the month before the day, German
// puts the day first with a full stop. It is passed in, so the default locale plays no part.
TEST(ClockTimeline, longDateHasWeekdayMonthAndDayButNoYear)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "Tuesday, March 4"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "Dienstag, 4. März"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockTimeline::longDate(QDate(2025, 3, 4), c.locale), c.expected);
    }
}
