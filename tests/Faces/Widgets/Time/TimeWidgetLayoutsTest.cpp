/*
 * Checks the arithmetic behind the time widgets without painting: which layout a card gets, how
 * large its figures come out, how many rows, dots, dials or hours fit, and which words go with a
 * moment. The table tests put a card or a moment beside its expected result and pass it to the
 * widget functions, which take what they need as arguments, so no state passes from one test to
 * the next. Moments are built in UTC, which keeps the results independent of the machine's clock
 * and time zone.
 */
#include "Faces/Widgets/Time/AnalogClockWidget.h"
#include "Faces/Widgets/Time/BigDateWidget.h"
#include "Faces/Widgets/Time/CalendarWidget.h"
#include "Faces/Widgets/Time/CityDialsWidget.h"
#include "Faces/Widgets/Time/DayParts.h"
#include "Faces/Widgets/Time/DayProgressWidget.h"
#include "Faces/Widgets/Time/DigitalClockWidget.h"
#include "Faces/Widgets/Time/DotClockWidget.h"
#include "Faces/Widgets/Time/MonthGrid.h"
#include "Faces/Widgets/Time/SunTimesWidget.h"
#include "Faces/Widgets/Time/WeatherWidget.h"
#include "Faces/Widgets/Time/WordClockWidget.h"
#include "Faces/Widgets/Time/WorldClocksWidget.h"
#include "Faces/Widgets/Time/YearProgressWidget.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The weekday numbers that the grid functions take here run from Sunday as 1. Qt::DayOfWeek counts
// Monday as 1 and Sunday as 7, so a Qt value passed unchanged would begin the week on the wrong
// day.
constexpr int Sunday = 1;
constexpr int Monday = 2;

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// The third value stays at 100, so the rows of a table differ in width and height alone. The
// expected sizes are worked out for that value.
CardSize units(qreal w, qreal h)
{
    return {w, h, 100};
}

} // namespace

TEST(TimeWidgetLayouts, sizeClassesTakeTheSmallerSideOfEachThreshold)
{
    struct Case
    {
        CardSize size;
        DigitalClockWidget::Layout digital;
        qreal figures;
        AnalogClockWidget::Layout analog;
        BigDateWidget::Layout date;
        qreal word;
    };
    using D = DigitalClockWidget::Layout;
    using A = AnalogClockWidget::Layout;
    using B = BigDateWidget::Layout;
    // The expected sizes follow from the card less 21 on each axis. For 240 × 100 the height
    // leaves 79, and 0.72 × 79 = 56.88; for 190 × 150 the width leaves 169, and 0.38 × 169 =
    // 64.22. A 10 × 10 card has nothing left after that, and its size is 0 rather than negative.
    const Case cases[] = {
        {units(240, 100), D::ShortWide, 56.88, A::Wide, B::ShortWide, 23.7},
        {units(100, 100), D::ShortNarrow, 30.02, A::Small, B::Small, 15.01},
        {units(240, 240), D::TallWide, 78.84, A::Tall, B::Tall, 41.61},
        {units(100, 240), D::TallNarrow, 48.98, A::Tall, B::Tall, 15.01},
        {units(400, 240), D::TallWide, 113.88, A::Wide, B::TallWide, 48.18},
        {units(190, 150), D::ShortNarrow, 64.22, A::Small, B::Small, 32.11},
        {units(10, 10), D::ShortNarrow, 0, A::Small, B::Small, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.w << "x" << c.size.h);
        EXPECT_EQ(DigitalClockWidget::layout(c.size), c.digital);
        EXPECT_NEAR(DigitalClockWidget::figureSize(c.size), c.figures, 0.01);
        // Being wider than high is not enough for a wide layout: 190 × 150 is still Small, while
        // 240 × 100 and 400 × 240 are both Wide.
        EXPECT_EQ(AnalogClockWidget::layout(c.size), c.analog);
        EXPECT_EQ(BigDateWidget::layout(c.size), c.date);
        EXPECT_NEAR(WordClockWidget::wordSize(c.size), c.word, 0.01);
    }
    // The number takes 0.22 of the full side, 0.22 × 200 = 44, while the cell below starts from
    // 400 - 21 = 379 and divides it by the seven days of a week.
    EXPECT_NEAR(BigDateWidget::numberSize(units(200, 200)), 44, 1e-9);
    EXPECT_NEAR(BigDateWidget::cell(units(400, 400)), 0.45 * 379 / 7, 1e-9);
}

TEST(TimeWidgetLayouts, monthGridWeeksStartOnTheLocalesFirstWeekday)
{
    // A 0 in first or last stands for a cell outside the month, so a week has seven entries
    // whatever day the month starts on.
    struct Case
    {
        const char *name;
        QDate date;
        int firstWeekday;
        int rows;
        MonthGrid::Week first;
        MonthGrid::Week last;
    };
    // The row count is the lead plus the days, divided by 7 and rounded up. February from Sunday
    // is 0 + 28, exactly 4 rows; from Monday it is 6 + 28 = 34, so 5 rows; March from Monday is 6
    // + 31 = 37, so 6.
    const Case cases[] = {
        // February 2026 starts on a Sunday and has 28 days.
        {"28 days from the first weekday",
         QDate(2026, 2, 10),
         Sunday,
         4,
         {1, 2, 3, 4, 5, 6, 7},
         {22, 23, 24, 25, 26, 27, 28}},
        {"the same month from Monday",
         QDate(2026, 2, 10),
         Monday,
         5,
         {0, 0, 0, 0, 0, 0, 1},
         {23, 24, 25, 26, 27, 28, 0}},
        // March 2026 starts on a Sunday: lead 6 from Monday, 31 days.
        {"31 days with a lead of 6",
         QDate(2026, 3, 31),
         Monday,
         6,
         {0, 0, 0, 0, 0, 0, 1},
         {30, 31, 0, 0, 0, 0, 0}},
        {"an invalid date", QDate(), Monday, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MonthGrid::Week> weeks = MonthGrid::weeks(c.date, c.firstWeekday);
        // This has to be an ASSERT, because first() and last() below must not be called on a list
        // that came back empty.
        ASSERT_EQ(weeks.size(), c.rows);
        // An invalid date gives no weeks at all, so there is no first or last one to compare.
        if (c.rows == 0)
            continue;
        EXPECT_EQ(weeks.first(), c.first);
        EXPECT_EQ(weeks.last(), c.last);
    }
}

TEST(TimeWidgetLayouts, weekStripMarksTheDateInSevenConsecutiveDays)
{
    // Sunday 29 March 2026, the day Europe's clocks go forward.
    const QDate sunday(2026, 3, 29);
    // With Monday first, a Sunday closes its week, so the strip runs back to the 23rd. With Sunday
    // first, the same date opens the strip.
    const QList<QDate> monday = WeekStrip::days(sunday, Monday);
    ASSERT_EQ(monday.size(), 7);
    EXPECT_EQ(monday.last(), sunday);
    EXPECT_EQ(monday.first(), QDate(2026, 3, 23));
    const QList<QDate> sundayFirst = WeekStrip::days(sunday, Sunday);
    EXPECT_EQ(sundayFirst.first(), sunday);
    // Each step is measured in calendar days, so a strip that skipped or repeated a date around
    // the clock change would fail even with the right ends.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(monday[i - 1].daysTo(monday[i]), 1);
}

TEST(TimeWidgetLayouts, cityDialsPickTheColumnsWithTheLargestDials)
{
    struct Case
    {
        const char *name;
        int cities;
        CardSize size;
        CityDialsWidget::Grid expected;
    };
    // In a single row the dials share the width left after 21: 0.86 × 219 / 4 = 47.09 for four and
    // 0.86 × 219 / 6 = 31.39 for six. Three cities in a square card take 2 × 2 cells and leave one
    // empty. Columns and rows stay at 1 even with no cities or no room for a dial; only the side
    // drops to 0.
    const Case cases[] = {
        {"four in a medium widget", 4, units(240, 100), {4, 4, 1, 47.09}},
        {"four in a small widget show two", 4, units(100, 100), {2, 2, 1, 33.97}},
        {"three in 200 × 200", 3, units(200, 200), {3, 2, 2, 66.72}},
        {"six in a medium widget", 6, units(240, 100), {6, 6, 1, 31.39}},
        {"too small for any dial", 4, units(30, 30), {1, 1, 1, 0}},
        {"no cities", 0, units(240, 100), {0, 1, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CityDialsWidget::Grid grid = CityDialsWidget::grid(c.cities, c.size);
        // The number shown can be lower than the number of cities: a small card shows two of four.
        EXPECT_EQ(grid.shown, c.expected.shown);
        EXPECT_EQ(grid.columns, c.expected.columns);
        EXPECT_EQ(grid.rows, c.expected.rows);
        EXPECT_NEAR(grid.side, c.expected.side, 0.01);
    }
}

TEST(TimeWidgetLayouts, worldClockDifferencesInHoursAndTenths)
{
    // The date matters because the differences follow the zones' rules on that day. In January
    // London is at UTC, level with Abidjan; in summer it is an hour ahead of it.
    const QDateTime at = utc(2026, 1, 15, 12);
    const QTimeZone london("Europe/London");
    struct Case
    {
        const char *zone;
        const char *expected;
    };
    // Kathmandu is 5 h 45 min ahead, which is 5.75 hours and rounds to 5.8 in tenths. Whole hours
    // drop the decimal, and a difference of zero has its own words.
    const Case cases[] = {
        {"Asia/Tokyo", "9 h ahead"},
        {"America/St_Johns", "3.5 h behind"},
        {"Asia/Kathmandu", "5.8 h ahead"},
        {"Europe/Lisbon", "Same time"},
        {"Africa/Abidjan", "Same time"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(WorldClocksWidget::offsetText(QTimeZone(c.zone),
                                                london,
                                                at,
                                                QLocale(QLocale::English)),
                  QString::fromUtf8(c.expected));
    }
    // The locale changes the decimal sign only: the comma is German, the words stay as they are.
    EXPECT_EQ(WorldClocksWidget::offsetText(QTimeZone("America/St_Johns"),
                                            london,
                                            at,
                                            QLocale(QLocale::German)),
              u"3,5 h behind");
}

TEST(TimeWidgetLayouts, dotClockGridsOfOneAndTwoLines)
{
    const DotClockWidget::Grid two = DotClockWidget::grid(
        {QStringLiteral(" 9"), QStringLiteral("41")});
    // Two lines of 7 rows with one empty row between them make 15. Two characters of 5 columns
    // with one column between them make 11.
    ASSERT_EQ(two.size(), 15);
    EXPECT_EQ(two.first().size(), 11);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c)
            EXPECT_FALSE(two[r][c]); // the blank leads with unlit columns
    }
    EXPECT_FALSE(two[7].contains(true));
    const DotClockWidget::Grid one = DotClockWidget::grid({QStringLiteral("21:41")});
    ASSERT_EQ(one.size(), 7);
    // Four digits of 5 columns, a colon of 1 and four gaps of 1 make 25.
    EXPECT_EQ(one.first().size(), 25);
    EXPECT_TRUE(DotClockWidget::grid({}).isEmpty());

    ClockOptions twelve;
    twelve.hours = ClockHours::Twelve;
    ClockOptions twentyFour;
    twentyFour.hours = ClockHours::TwentyFour;
    const QDateTime five = utc(2026, 3, 10, 9, 5);
    // Split over two lines, a single-digit hour is padded with a blank so both lines have two
    // characters; on one line it is not padded.
    EXPECT_EQ(DotClockWidget(std::nullopt, twelve).lines(five, false), QStringList({" 9", "05"}));
    EXPECT_EQ(DotClockWidget(std::nullopt, twelve).lines(five, true), QStringList({"9:05"}));
    EXPECT_EQ(DotClockWidget(std::nullopt, twentyFour).lines(five, false),
              QStringList({"09", "05"}));
    // Half past midnight separates the two clocks: hour 0 is written as 12 in one and as 00 in the
    // other.
    EXPECT_EQ(DigitalClockWidget(std::nullopt, twelve).time(utc(2026, 3, 10, 0, 30)), u"12:30");
    EXPECT_EQ(DigitalClockWidget(std::nullopt, twentyFour).time(utc(2026, 3, 10, 0, 30)), u"00:30");
}

TEST(TimeWidgetLayouts, yearDotsFillRowsByTheCanvasShape)
{
    // The columns come close to the square root of count × width / height: 365 × 300 / 120 gives
    // 30.2, so 30, and 365 dots then need 13 rows. The cell is 120 / 13 = 9.23, and the 23 left of
    // the width is halved into the origin's 11.5.
    const YearProgressWidget::DotGrid wide = YearProgressWidget::dotGrid(365, {300, 120});
    EXPECT_EQ(wide.columns, 30);
    EXPECT_EQ(wide.rows, 13);
    EXPECT_NEAR(wide.cell, 9.23, 0.01);
    EXPECT_NEAR(wide.origin.x(), 11.5, 0.05);
    const YearProgressWidget::DotGrid strip = YearProgressWidget::dotGrid(365, {400, 50});
    EXPECT_EQ(strip.columns, 54);
    EXPECT_EQ(strip.rows, 7);
    EXPECT_EQ(YearProgressWidget::dotGrid(0, {100, 100}).rows, 0);

    struct Case
    {
        QDateTime date;
        QString percent;
        int days;
        int today;
        int left;
    };
    // The percentage is cut, not rounded, so the last minute of the year still reads 99%. Days
    // left leave out today: 29 February is day 31 + 29 = 60, and 366 - 60 = 306.
    const Case cases[] = {
        {utc(2026, 1, 1), "0%", 365, 1, 364},
        {utc(2026, 12, 31, 23, 59), "99%", 365, 365, 0},
        {utc(2028, 2, 29), "16%", 366, 60, 306},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const YearProgressWidget::Figures f = YearProgressWidget::figures(c.date);
        EXPECT_EQ(f.percent, c.percent);
        EXPECT_EQ(f.days, c.days);
        EXPECT_EQ(f.today, c.today);
        EXPECT_EQ(f.left, c.left);
    }
}

TEST(TimeWidgetLayouts, theDayBarAndItsDaylightBand)
{
    // The day is 24 cells, one for each hour. At 12:30 cell 11 is full, cell 12 half full and cell
    // 13 empty.
    EXPECT_EQ(DayProgressWidget::cellFill(12.5 / 24, 11), 1);
    EXPECT_NEAR(DayProgressWidget::cellFill(12.5 / 24, 12), 0.5, 1e-9);
    EXPECT_EQ(DayProgressWidget::cellFill(12.5 / 24, 13), 0);
    // With minutes, an hour count of zero is left out; without them, the hours are cut, so one
    // minute before midnight gives 0 h.
    EXPECT_EQ(DayProgressWidget::timeLeft(utc(2026, 3, 10, 23, 59), true), u"1 m left");
    EXPECT_EQ(DayProgressWidget::timeLeft(utc(2026, 3, 10, 23, 59), false), u"0 h left");
    EXPECT_EQ(DayProgressWidget::timeLeft(utc(2026, 3, 10, 20, 35), true), u"3 h 25 m left");

    struct Case
    {
        const char *name;
        QDateTime date;
        std::optional<Sun::Place> place;
        bool band;
    };
    // Polar day and polar night both give no band, just like a missing place, because neither has
    // a sunrise and a sunset to draw between.
    const Case cases[] = {
        {"no place", utc(2026, 6, 21, 12), std::nullopt, false},
        {"polar day at 78° in June", utc(2026, 6, 21, 12), Sun::Place{78, 15}, false},
        {"polar night at 78° in December", utc(2026, 12, 21, 12), Sun::Place{78, 15}, false},
        {"the equator", utc(2026, 3, 20, 12), Sun::Place{0, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto band = DayProgressWidget::band(c.date, c.place);
        ASSERT_EQ(band.has_value(), c.band);
        if (band) {
            // About 06:00 to 18:00 at 0°, 0°.
            EXPECT_NEAR(band->rise, 0.25, 0.01);
            // Both ends are fractions of the day. 0.755 × 24 is 18.12 hours, about 18:07, and the
            // tolerance of 0.01 is a little over 14 minutes.
            EXPECT_NEAR(band->set, 0.755, 0.01);
        }
    }
}

TEST(TimeWidgetLayouts, sunTimesOnNormalAndPolarDays)
{
    const SunTimesWidget::Place svalbard{QStringLiteral("Longyearbyen"), 78, 15};
    struct Case
    {
        const char *name;
        QDateTime date;
        SunTimesWidget::Place place;
        QString rise;
        QString length;
        QString nextStart;
    };
    // An empty rise means that some clock time is expected, while a dash must match exactly for
    // both rise and set. On polar days only the length tells day from night. At 22:00 the next
    // event is the sunrise of the following day, 8 hours on.
    const Case cases[] = {
        {"polar day", utc(2026, 6, 21, 12), svalbard, "\u2013", "24 h", ""},
        {"polar night", utc(2026, 12, 21, 12), svalbard, "\u2013", "0 h", ""},
        {"the equator by day",
         utc(2026, 3, 20, 12),
         {"Null Island", 0, 0},
         "",
         "12 h",
         "Sunset in 6 h"},
        {"the equator by night",
         utc(2026, 3, 20, 22),
         {"Null Island", 0, 0},
         "",
         "12 h",
         "Sunrise in 8 h"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SunTimesWidget::Texts texts = SunTimesWidget::texts(c.date, c.place, false);
        if (!c.rise.isEmpty()) {
            EXPECT_EQ(texts.rise, c.rise);
            EXPECT_EQ(texts.set, c.rise);
        } else {
            EXPECT_TRUE(texts.rise.contains(u':'));
        }
        // Only the start is compared, so the minutes after the whole hours may vary with the sun
        // calculation.
        EXPECT_TRUE(texts.length.startsWith(c.length)) << texts.length.toStdString();
        EXPECT_EQ(texts.next.isEmpty(), c.nextStart.isEmpty());
        if (!c.nextStart.isEmpty()) {
            EXPECT_TRUE(texts.next.startsWith(c.nextStart)) << texts.next.toStdString();
        }
    }
}

TEST(TimeWidgetLayouts, calendarAndWeatherLayoutsAndCounts)
{
    using C = CalendarWidget::Layout;
    using W = WeatherWidget::Layout;
    struct Case
    {
        CardSize size;
        C calendar;
        int lines;
        W weather;
        int hours;
    };
    // The hours asked for rise with width inside one layout: 320 still gets 5 and 330 gets 8, so
    // the step lies between them. Small asks for none.
    const Case cases[] = {
        {units(100, 100), C::Small, 0, W::Small, 0},
        {units(215, 100), C::Wide, 3, W::Wide, 5},
        {units(330, 100), C::Wide, 3, W::Wide, 8},
        {units(320, 100), C::Wide, 3, W::Wide, 5},
        {units(215, 215), C::Large, 3, W::Large, 12},
        {units(100, 215), C::Tall, 1, W::Tall, 4},
        {units(190, 150), C::Small, 0, W::Small, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.w << "x" << c.size.h);
        EXPECT_EQ(CalendarWidget::layout(c.size), c.calendar);
        EXPECT_EQ(CalendarWidget::agendaLines(c.size), c.lines);
        EXPECT_EQ(WeatherWidget::layout(c.size), c.weather);
        EXPECT_EQ(WeatherWidget::hoursAsked(c.size), c.hours);
    }
    const WeatherHour hour{utc(2026, 3, 10, 12), 14, std::nullopt, std::nullopt};
    // The marker runs from 0 at the low to 1 at the high and is held to that range: 14 above a
    // high of 12 gives 1, and 14 below a low of 16 gives 0. Equal high and low leave no spread to
    // divide by but must still give a number. Without a range the marker sits in the middle.
    EXPECT_EQ(WeatherWidget::marker(hour, WeatherForecast::HighLow{12, 5}), 1);
    EXPECT_EQ(WeatherWidget::marker(hour, WeatherForecast::HighLow{20, 16}), 0);
    EXPECT_NEAR(WeatherWidget::marker(hour, WeatherForecast::HighLow{14.5, 14.5}), 0, 1e-9);
    EXPECT_EQ(WeatherWidget::marker(hour, std::nullopt), 0.5);
}
