/*
 * Checks the other digit and date looks: Swiss, stacked, bedside, dot matrix and the big date,
 * along with the dot font and the month grid two of them build on. Sizes, texts and layouts are
 * compared as plain values, and rendering is used where only pixels can settle the question, as
 * for dirty rects and dot colours. One table of times and options runs through several faces at
 * once, so their hour and seconds rules cannot drift apart. Texts depend on the process-wide
 * default locale, which the environment helper sets.
 */
#include "Core/Clocks/ClockFont.h"
#include "Core/Clocks/DotFont.h"
#include "Core/Look/Theme.h"
#include "Faces/Clocks/BedsideClockFace.h"
#include "Faces/Clocks/BedsideMonth.h"
#include "Faces/Clocks/BigDateFace.h"
#include "Faces/Clocks/DotMatrixClockFace.h"
#include "Faces/Clocks/StackedClockFace.h"
#include "Faces/Clocks/SwissClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Sets the default locale as a side effect, so call it before asking a face for texts. The zone is
// fixed, which leaves the date, the time and the current flag to the caller.
Environment at(const QDate &date, const QTime &time, bool current = true)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = QDateTime(date, time, QTimeZone("Europe/London"));
    return env;
}

ClockOptions options(bool seconds, ClockHours hours)
{
    ClockOptions result;
    result.seconds = seconds;
    result.hours = hours;
    return result;
}

} // namespace

// The Swiss base is the smaller of 0.62 of the width and the full height: 620 for a square of
// 1000, 900 for 1600×900. The stacked unit takes 0.36 of the width or half the height. The dot
// pitch takes 450 / 11 from the height, or 0.88 × 1600 / (39 + 4) = 32.7 from the width once
// seconds add columns. Larger type multiplies the result.
TEST(DigitalLooks, sizesFollowTheAreaAndTheTypeScale)
{
    struct Case
    {
        const char *name;
        qreal actual;
        qreal expected;
    };
    const Case cases[] = {
        {"swiss 1600×900", SwissClockFace::base({1600, 900}, 1.0), 900},
        {"swiss square", SwissClockFace::base({1000, 1000}, 1.0), 620},
        {"swiss larger type passes the height", SwissClockFace::base({1600, 900}, 1.2), 1080},
        {"stacked wide and short", StackedClockFace::unit({2000, 600}, 1.0), 300},
        {"stacked square, larger type", StackedClockFace::unit({1000, 1000}, 1.2), 432},
        {"dot pitch from the height", DotMatrixClockFace::pitch({1600, 900}, 1.0, 25), 450.0 / 11},
        {"dot pitch with seconds from the width",
         DotMatrixClockFace::pitch({1600, 900}, 1.0, 39),
         0.88 * 1600 / 43},
        {"dot pitch at the larger type meets the bound",
         DotMatrixClockFace::pitch({1600, 900}, 1.2, 25),
         0.6 * 900 / 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.actual, c.expected, 1e-9);
    }
}

// The expected parts are joined in the form each face uses: the bedside face keeps the seconds
// apart from "09:05", while the dot matrix makes one string and adds the colon only when there are
// seconds.
TEST(DigitalLooks, textsFollowTheHourCycleAndTheSecondsSetting)
{
    const QDate date(2024, 3, 4); // a Monday
    struct Case
    {
        const char *name;
        QTime time;
        ClockOptions options;
        bool current;
        QString hour;
        QString minute;
        QString seconds;
    };
    const Case cases[] = {
        {"12-hour: no leading zero", {9, 5}, options(false, ClockHours::Twelve), true, "9", "05", ""},
        {"24-hour keeps it", {9, 5}, options(false, ClockHours::TwentyFour), true, "09", "05", ""},
        {"seconds on the current face",
         {9, 5, 37},
         options(true, ClockHours::TwentyFour),
         true,
         "09",
         "05",
         "37"},
        {"seconds off the current face are the minute's start",
         {9, 5, 37},
         options(true, ClockHours::TwentyFour),
         false,
         "09",
         "05",
         "00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Environment env = at(date, c.time, c.current);
        const SwissClockFace swiss(c.options);
        const SwissClockFace::Texts s = swiss.texts(env);
        EXPECT_EQ(s.hour, c.hour);
        EXPECT_EQ(s.minute, c.minute);
        EXPECT_EQ(s.seconds, c.seconds);
        EXPECT_EQ(s.weekday, "MONDAY") << "always in capitals";
        EXPECT_EQ(s.date, "March 4");
        const StackedClockFace stacked(c.options);
        const StackedClockFace::Texts t = stacked.texts(env);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.seconds, c.seconds);
        const BedsideClockFace bedside(c.options);
        EXPECT_EQ(bedside.texts(env).time, c.hour + ":" + c.minute);
        EXPECT_EQ(bedside.texts(env).seconds, c.seconds);
        const DotMatrixClockFace dots(c.options);
        EXPECT_EQ(dots.text(env),
                  c.hour + ":" + c.minute
                      + (c.seconds.isEmpty() ? QString() : QString(":" + c.seconds)));
    }
}

// Within a minute only the seconds may be repainted; at second 59 the next tick also changes the
// minute, or even the date, so the rect must be the full bounds.
TEST(DigitalLooks, secondsRedrawOnlyTheSecondsWithinAMinute)
{
    struct Case
    {
        const char *name;
        QTime time;
        bool whole;
    };
    const Case cases[] = {
        {"mid-minute", {10, 8, 30}, false},
        {"the minute turns", {10, 8, 59}, true},
        {"the day turns", {23, 59, 59}, true},
    };
    const QRectF bounds(0, 0, 1920, 1080);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Environment env = at({2024, 3, 4}, c.time);
        const ClockOptions o = options(true, ClockHours::TwentyFour);
        const SwissClockFace swiss(o);
        const StackedClockFace stacked(o);
        const BedsideClockFace bedside(o);
        const std::pair<const char *, const PainterItem *> items[] = {{"swiss", &swiss},
                                                                      {"stacked", &stacked},
                                                                      {"bedside", &bedside}};
        for (const auto &[name, item] : items) {
            SCOPED_TRACE(name);
            const QRectF dirty = item->dirtyRect(bounds, env);
            if (c.whole) {
                EXPECT_EQ(dirty, bounds);
            } else {
                // The upper limit is a twentieth of the face, 103,680 of the 2,073,600 square
                // pixels here. It keeps the rect from passing the containment check below merely
                // by being large.
                EXPECT_LT(dirty.width() * dirty.height(), bounds.width() * bounds.height() / 20)
                    << rectText(dirty);
                // What the next second changes lies inside the rect.
                Environment next = env;
                next.now = env.now->addSecs(1);
                // Qt rasterises a glyph differently the first time it meets
                // it than from its glyph cache later: compare warm paints.
                render(bounds.size().toSize(), *item, env);
                const QImage before = render(bounds.size().toSize(), *item, env);
                const QImage after = render(bounds.size().toSize(), *item, next);
                const QRect changed = changedPixels(before, after);
                // toAlignedRect rounds outwards to whole pixels, so a pixel that the rect covers
                // only in part still counts as inside.
                EXPECT_TRUE(dirty.toAlignedRect().contains(changed)) << rectText(changed);
            }
        }
    }
}

// Measures the real ink of the glyphs, since line heights include space that differs between
// typefaces. The gap must be at least 0.04 of the unit, so a unit of 300 needs 12 pixels.
TEST(DigitalLooks, stackedHourAndMinuteNeverTouchInAnyTypeface)
{
    // The fonts must be registered before any layout, or Qt would measure a substitute in place of
    // a typeface it does not know.
    Fonts::registerAll();
    const StackedClockFace::Texts texts{"08", "48", "Monday", "March 4", ""};
    for (ClockFont font : allClockFonts()) {
        for (const QSizeF size : {QSizeF(1920, 1080), QSizeF(800, 1200), QSizeF(2000, 500)}) {
            SCOPED_TRACE(storedName(font).toStdString() + " " + std::to_string(size.width()) + "x"
                         + std::to_string(size.height()));
            ClockOptions o;
            o.font = font;
            const StackedClockFace stacked(o);
            const StackedClockFace::Layout l = stacked.layout(QRectF(QPointF(), size), 1.0, texts);
            const auto ink = [&l](int line) {
                const ClockTextLine::Fit &fit = l.lines[size_t(line)];
                // tightBoundingRect is relative to the text's origin on the baseline, so moving it
                // by the line's baseline point puts both lines in the coordinates of the face.
                // Index 0 is the hour and 1 the minute.
                return QFontMetricsF(fit.font).tightBoundingRect(fit.text).translated(
                    l.baselines[size_t(line)]);
            };
            const QRectF hour = ink(0);
            const QRectF minute = ink(1);
            EXPECT_GE(minute.top() - hour.bottom(), 0.04 * l.unit)
                << rectText(hour) << " " << rectText(minute);
        }
    }
}

// A digit is five columns wide and a colon one. "12:34" makes 4 × 5 + 1 columns and four gaps, 25
// in all; "12:34:56" makes 32 and seven gaps, 39. The dot pitch depends on these counts, so a
// change here also resizes the dot matrix face.
TEST(DotFont, boardsHaveOneBlankColumnBetweenGlyphs)
{
    struct Case
    {
        const char *name;
        QString text;
        int columns;
    };
    const Case cases[] = {
        {"hours and minutes", "12:34", 25},
        {"with seconds", "12:34:56", 39},
        {"12-hour hour without a leading zero", "9:05", 19},
        {"characters without a glyph take no gap of their own", "a1", 6},
        {"no glyphs at all", "ab", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DotFont::columns(c.text).size(), c.columns);
    }
    const QList<DotFont::Column> one = DotFont::columns("1");
    // Stops the test on a wrong size, because the lines below index into the list.
    ASSERT_EQ(one.size(), 5);
    EXPECT_EQ(one[2], DotFont::Column({true, true, true, true, true, true, true}));
    EXPECT_EQ(one[0], DotFont::Column({false, false, false, false, false, false, false}));
}

// Accent and primary are set to green and magenta so that they cannot be mistaken for each other.
// Both cases share them and differ in isNight, so the choice has to come from that flag.
TEST(DotMatrixClockFace, litDotsTakeTheAccentByDayAndThePrimaryAtNight)
{
    struct Case
    {
        const char *name;
        Theme theme;
        bool primaryLit;
    };
    Theme custom = Theme::dark();
    custom.accent = {0.0, 1.0, 0.0};
    custom.primary = {1.0, 0.0, 1.0};
    Theme night = custom;
    night.isNight = true;
    const Case cases[] = {{"day", custom, false}, {"night", night, true}};
    const DotMatrixClockFace face(options(false, ClockHours::TwentyFour));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env = at({2024, 3, 4}, {18, 18});
        env.theme = c.theme;
        const QImage image = render({1600, 900}, face, env);
        const QColor lit = (c.primaryLit ? c.theme.primary : c.theme.accent).toColor();
        // The middle dot of the "1" in the first column of 18:18 is lit.
        const DotMatrixClockFace::Layout shape = face.layout(QRectF(0, 0, 1600, 900),
                                                             1.0,
                                                             "18:18",
                                                             "");
        // The board has a border of two dots on every side, which is why 25 text columns become
        // 29. The stem of the "1" is glyph column 2 and its middle is row 3 of seven, so the dot
        // sits at column 4, row 5.
        const QPoint dot = DotMatrixClockFace::dotCentre(shape.canvas, shape.pitch, 2 + 2, 2 + 3)
                               .toPoint();
        EXPECT_EQ(image.pixelColor(dot), lit);
        EXPECT_EQ(shape.columns, 29);
    }
}

// Weekdays count from Sunday as 1, unlike Qt, where Monday is 1. The lead is the number of empty
// cells before the 1st, and the rows are lead plus days divided by 7, rounded up: 5 + 31 = 36
// cells need six rows, 4 + 31 = 35 need five.
TEST(BedsideMonth, gridStartsOnTheFirstWeekdayAndMarksToday)
{
    struct Case
    {
        const char *name;
        QDate date;
        int firstWeekday;
        int lead;
        int rows;
        int firstColumnWeekday;
    };
    const Case cases[] = {
        {"a February starting on Sunday fills four rows", {2015, 2, 10}, 1, 0, 4, 1},
        {"a 31-day month with lead 6 needs six rows", {2024, 3, 15}, 1, 5, 6, 1},
        {"Monday first counts the lead from Monday", {2024, 3, 15}, 2, 4, 5, 2},
        {"a 30-day month with lead 6", {2024, 9, 1}, 2, 6, 6, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BedsideMonth::Grid g = BedsideMonth::grid(c.date, c.firstWeekday);
        EXPECT_EQ(g.lead, c.lead);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.weekdays[0], c.firstColumnWeekday);
        EXPECT_EQ(g.days, c.date.daysInMonth());
    }
    // On the 1st nothing is past; on the last day nothing is future.
    const BedsideMonth::Grid first = BedsideMonth::grid({2024, 3, 1}, 1);
    const BedsideMonth::Grid last = BedsideMonth::grid({2024, 3, 31}, 1);
    // Goes through all 42 cells, so the empty ones before the 1st and after the last day are held
    // to the same rule.
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            EXPECT_NE(BedsideMonth::shade(first, row, column), BedsideMonth::Shade::Past);
            EXPECT_NE(BedsideMonth::shade(last, row, column), BedsideMonth::Shade::Future);
        }
    }
    // This month starts on a Friday, which is column 5 when the week begins on Sunday.
    EXPECT_EQ(BedsideMonth::shade(first, 0, 5), BedsideMonth::Shade::Today);
}

// A redraw each minute is enough for a date, because midnight is also the turn of a minute.
TEST(BigDateFace, showsTheDayOfTheMomentAndTurnsAtMidnight)
{
    const BigDateFace face;
    const Environment before = at({2024, 3, 4}, {23, 59, 59});
    const Environment after = at({2024, 3, 5}, {0, 0, 0});
    EXPECT_EQ(face.texts(before), (BigDateFace::Texts{"4", "Monday", "March 2024"}));
    EXPECT_EQ(face.texts(after).day, "5");
    EXPECT_EQ(face.nextRedraw(before), Redraw::NextMinute);
    const BigDateFace::Layout shape = face.layout(QRectF(0, 0, 1600, 1000), 1.0, face.texts(before));
    EXPECT_NEAR(shape.size, 800, 1e-9);
    EXPECT_NEAR(shape.margin, 80, 1e-9);
}
