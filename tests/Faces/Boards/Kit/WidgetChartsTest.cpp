/*
 * Checks the geometry and text rules behind the small charts on widget cards, mostly with tables
 * of cases worked out by hand. The sparkline, bar and shape tests call the functions that compute
 * points, columns and shapes, while two others paint into a transparent image and look at its
 * pixels. The last test covers the function that picks one item per day from a list. Sizes are
 * often multiples of a widget unit, set to 100 here so that the factors can be read off the
 * numbers.
 */
#include "Faces/Boards/Kit/DayIndex.h"
#include "Faces/Boards/Kit/MetricCard.h"
#include "Faces/Boards/Kit/Sparkline.h"
#include "Faces/Boards/Kit/WidgetBars.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

using Range = Sparkline::Range;

TEST(Sparkline, placesPointsInTheBand)
{
    // The band runs from y = 96 at the bottom to y = 4 at the top. In the range 0 to 100, the
    // value 25 lies at 96 - 0.25 × 92 = 73.
    const QRectF rect(0, 0, 300, 100); // pad 4, usable 92
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    struct Case
    {
        const char *name;
        QList<double> values;
        std::optional<Range> range;
        QList<QPointF> expected;
    };
    // Points are spread evenly over the width, so fewer than two give no line. Without a range,
    // the smallest and largest values set it, and NaN is ignored in that: with NaN, 1 and 3 the
    // range is 1 to 3. A range of zero width must not lead to a division by zero.
    const Case cases[] = {
        {"none", {}, std::nullopt, {}},
        {"one value", {5}, std::nullopt, {}},
        {"largest at the top, smallest at the bottom",
         {2, 4, 3},
         std::nullopt,
         {{0, 96}, {150, 4}, {300, 50}}},
        {"equal values lie flat at the bottom", {7, 7}, std::nullopt, {{0, 96}, {300, 96}}},
        {"a range places values by it", {25, 75}, Range{0, 100}, {{0, 73}, {300, 27}}},
        {"outside the range sits on its edges", {-50, 150}, Range{0, 100}, {{0, 96}, {300, 4}}},
        {"a range of zero width", {5, 6}, Range{5, 5}, {{0, 96}, {300, 96}}},
        {"a reversed range reads the right way round", {25, 75}, Range{100, 0}, {{0, 73}, {300, 27}}},
        {"a value that is not a number sits at the bottom",
         {nan, 1, 3},
         std::nullopt,
         {{0, 96}, {150, 96}, {300, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPointF> points = Sparkline::points(c.values, c.range, rect);
        // Ends the test on a different count, so the loop below cannot index past the expected
        // points.
        ASSERT_EQ(points.size(), c.expected.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points.at(i).x(), c.expected.at(i).x(), 1e-6) << i;
            EXPECT_NEAR(points.at(i).y(), c.expected.at(i).y(), 1e-6) << i;
        }
    }
    // The width does not shrink in step with the height: a fifth of the height still gets half the
    // line width.
    EXPECT_DOUBLE_EQ(Sparkline::lineWidth(100), 3);
    EXPECT_DOUBLE_EQ(Sparkline::lineWidth(20), 1.5);
}

TEST(Sparkline, fillsBelowTheLineAndNothingAbove)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before alpha values can mean anything.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // From the bottom left to the top right.
    Sparkline::draw(painter, QRectF(0, 0, 100, 100), {0, 1}, std::nullopt, Qt::green);
    painter.end();
    // The line runs from (0, 96) to (100, 4). At x = 20 it is near y = 78, so y = 40 is above it;
    // at x = 80 it is near y = 22, so both samples below lie in the fill.
    EXPECT_EQ(image.pixelColor(20, 40).alpha(), 0);   // above the line
    EXPECT_EQ(image.pixelColor(50, 50).green(), 255); // on it
    // Under it the fill fades toward the bottom edge.
    const int high = image.pixelColor(80, 40).alpha();
    const int low = image.pixelColor(80, 90).alpha();
    EXPECT_GT(low, 0);
    EXPECT_GT(high, low);
}

TEST(WidgetBars, barsStandOnTheBottomWithAMinimumHeight)
{
    const WidgetLayout layout{{215, 100}, 100};
    const QRectF rect(0, 0, 200, 80); // four columns of 50
    // The label font is 0.9 × 0.066 units, 5.94 pixels here. Its line height depends on the fonts
    // installed, so it is measured instead of written as a number.
    const qreal labelHeight = WidgetText::lineHeight(
        WidgetText::rounded(0.9 * 0.066 * 100, QFont::DemiBold));
    // What a labelled bar has left of the 80 pixels after the label and a gap of 0.3 × 6.6, about
    // 2 pixels.
    const qreal labelled = 80 - labelHeight - 0.3 * 6.6;

    // All zeros: every bar at its minimum, the last one highlighted.
    const QList<WidgetBars::Column> zeros = WidgetBars::columns(rect, {0, 0, 0, 0}, 0, {}, layout);
    ASSERT_EQ(zeros.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The minimum is a fifth of the column's width, 10 pixels, so a zero still shows as a
        // stub. With no value above zero there is also no maximum to divide by.
        EXPECT_DOUBLE_EQ(zeros.at(i).bar.height(), 0.2 * 50);
        EXPECT_DOUBLE_EQ(zeros.at(i).bar.bottom(), 80);
        EXPECT_DOUBLE_EQ(zeros.at(i).bar.width(), 11); // 0.11 units, narrower than 0.56 × 50
        EXPECT_DOUBLE_EQ(zeros.at(i).bar.center().x(), 25 + 50 * i);
        EXPECT_EQ(zeros.at(i).highlighted, i == 3);
        EXPECT_TRUE(zeros.at(i).label.isEmpty());
    }

    // Two labels for four bars, a negative value and a chosen highlight.
    const QList<WidgetBars::Column> mixed = WidgetBars::columns(rect, {10, -5, 5, 10}, 2, 1, layout);
    ASSERT_EQ(mixed.size(), 4);
    EXPECT_NEAR(mixed.at(0).bar.height(), labelled, 1e-9);
    EXPECT_DOUBLE_EQ(mixed.at(1).bar.height(), 10); // the negative bar shows its stub
    EXPECT_TRUE(mixed.at(1).highlighted);
    EXPECT_FALSE(mixed.at(3).highlighted);
    EXPECT_FALSE(mixed.at(0).label.isEmpty());
    EXPECT_FALSE(mixed.at(1).label.isEmpty());
    // Unlabelled columns use their whole height.
    EXPECT_TRUE(mixed.at(2).label.isEmpty());
    EXPECT_DOUBLE_EQ(mixed.at(2).bar.height(), 40);
    EXPECT_DOUBLE_EQ(mixed.at(3).bar.height(), 80);
    EXPECT_DOUBLE_EQ(mixed.at(3).bar.bottom(), 80);

    // Narrow columns make narrow bars.
    const QList<WidgetBars::Column> many = WidgetBars::columns(QRectF(0, 0, 100, 80),
                                                               QList<double>(20, 1.0),
                                                               0,
                                                               {},
                                                               layout);
    // Twenty columns over 100 pixels are 5 wide each, so 0.56 × 5 = 2.8 is below the 11 pixel
    // limit and decides the width.
    EXPECT_DOUBLE_EQ(many.at(0).bar.width(), 0.56 * 5);
    EXPECT_TRUE(WidgetBars::columns(rect, {}, 0, {}, layout).isEmpty());
}

TEST(MetricCard, choosesItsShapeByTheWidgetsSize)
{
    using Shape = MetricCard::Shape;
    struct Case
    {
        const char *name;
        QSizeF size;
        qsizetype history;
        bool fraction;
        Shape expected;
    };
    // Tall is decided before wide, as the 215 by 215 case shows. History needs at least two values
    // and wins over a fraction; the ring is used when there is a fraction but no history. Sizes of
    // exactly 1.9 units across and 1.5 units high still count as small.
    const Case cases[] = {
        {"tall with history", {100, 215}, 2, true, Shape::TallHistory},
        {"tall with history, no fraction", {215, 215}, 5, false, Shape::TallHistory},
        {"tall, one value, no fraction", {100, 215}, 1, false, Shape::TallPlain},
        {"tall, no history, a fraction", {100, 215}, 0, true, Shape::TallRing},
        {"wide, a fraction, no history", {215, 100}, 0, true, Shape::WideRing},
        {"wide with history", {215, 100}, 3, true, Shape::WideChart},
        {"wide, nothing", {215, 100}, 0, false, Shape::WideChart},
        {"small", {100, 100}, 9, true, Shape::Small},
        {"exactly 1.9 by 1.5 is small", {190, 150}, 9, true, Shape::Small},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MetricCard::shape(WidgetLayout{c.size, 100}, c.history, c.fraction), c.expected);
    }
}

TEST(MetricCard, percentTextRoundsHalfAwayFromZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double fraction;
        QString expected;
    };
    // 42.5 goes up to 43 and -0.5 goes to -1, away from zero on both sides. NaN, the infinities
    // and finite values too large to show, such as 1e300, give a dash instead of a number.
    const Case cases[] = {
        {0.425, "43%"},
        {0.424, "42%"},
        {0, "0%"},
        {1, "100%"},
        {-0.005, "-1%"},
        {std::numeric_limits<double>::quiet_NaN(), "–"},
        {inf, "–"},
        {-inf, "–"},
        {1e300, "–"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(MetricCard::percentText(c.fraction), c.expected);
    }
}

TEST(MetricCard, drawsEveryShapeInsideItsBounds)
{
    Environment env;
    env.widgetUnit = 100;
    struct Case
    {
        const char *name;
        QSize size;
        QList<double> history;
        std::optional<double> fraction;
    };
    // The small card has NaN as its fraction and must still draw something. The empty one checks
    // that a size of zero paints nothing at all.
    const Case cases[] = {
        {"tall history", {100, 215}, {1, 3, 2, 5}, 0.4},
        {"tall plain", {100, 215}, {}, std::nullopt},
        {"tall ring", {100, 215}, {}, 0.7},
        {"wide ring", {215, 100}, {}, 0.7},
        {"wide chart", {330, 100}, {1, 3, 2}, 0.2},
        {"small", {100, 100}, {}, std::numeric_limits<double>::quiet_NaN()},
        {"empty", {0, 0}, {}, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn into the middle of a larger image; the margin stays clear.
        QImage image(c.size + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The value text stays "42%" whatever the fraction is, since the test looks at where
        // pixels land and not at what they say.
        MetricCard card{"cpu", "CPU", "42%", "8 cores", c.fraction, c.history, std::nullopt, {}};
        card.draw(painter, QRectF(QPointF(20, 20), QSizeF(c.size)), env);
        // Painting has to be finished before the pixels are read.
        painter.end();
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= 20 && y >= 20 && x < 20 + c.size.width()
                                    && y < 20 + c.size.height();
                const int alpha = image.pixelColor(x, y).alpha();
                if (!inside) {
                    // ASSERT leaves the test at the first stray pixel, so one overflow does not
                    // print thousands of failures.
                    ASSERT_EQ(alpha, 0) << x << "," << y;
                }
                drawn = drawn || alpha > 0;
            }
        }
        // A card with a real size must leave at least one visible pixel, otherwise a shape that
        // draws nothing would pass the margin check.
        EXPECT_EQ(drawn, !c.size.isEmpty());
    }
}

TEST(DayIndex, picksConsecutiveItemsOnConsecutiveDays)
{
    const QDate day(2026, 12, 16);
    // A list with no items, a negative count and an invalid date all give 0, so the caller still
    // has to check for an empty list before using the index.
    EXPECT_EQ(dayIndex(day, 0), 0);
    EXPECT_EQ(dayIndex(day, -3), 0);
    EXPECT_EQ(dayIndex(QDate(), 23), 0);
    // The day number within the era: 1 January of the year 1 is day 1.
    EXPECT_EQ(dayIndex(QDate(1, 1, 1), 23), 1);
    // The day number modulo the count: 738886 % 23 is 11. The 739967 below is 1081 days later, and
    // modulo 40 it gives 7.
    EXPECT_EQ(dayIndex(QDate(2024, 1, 1), 23), 738886 % 23);
    EXPECT_EQ(dayIndex(QDate(2026, 12, 17), 40), 739967 % 40);
    // The dates cover an ordinary day, the step into a new year, and a year far before the era.
    // There the day number is negative and a plain % in C++ would give a negative index.
    for (const QDate &d : {day, QDate(2026, 12, 31), QDate(-4800, 1, 1)}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        const int today = dayIndex(d, 23);
        EXPECT_GE(today, 0);
        EXPECT_LT(today, 23);
        // The next day moves on by one item and wraps from 22 back to 0, so no item repeats until
        // all 23 have had their day.
        EXPECT_EQ(dayIndex(d.addDays(1), 23), (today + 1) % 23);
    }
}
