/*
 * Checks how a widget's size and its host's wish become one unit of length, how that unit splits a
 * list into rows and columns, and how a frame pads its content by a share of it. The unit comes
 * first, since list fitting and padding are both measured in it. Most cases use a unit of 100, so
 * a share such as 0.22 reads directly as a length of 22.
 */
#include "Faces/Boards/Kit/WidgetLayout.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Kit/Environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Without a usable host unit the shorter side is taken, except that a tall widget takes 0.46 of
// its height: 130 * 0.46 = 59.8. At 100 by 120 the widget does not count as tall yet, so its width
// of 100 stands. Zero, negative and NaN host units all count as no wish.
TEST(WidgetLayout, unitComesFromTheHostElseTheWidgetsOwnSize)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        qreal host;
        qreal expected;
    };
    const Case cases[] = {
        {"square", {100, 100}, 0, 100},
        {"tall uses its height", {100, 130}, 0, 59.8},
        {"not quite tall", {100, 120}, 0, 100},
        {"wide uses its height", {300, 100}, 0, 100},
        {"the host's unit wins", {300, 100}, 84, 84},
        {"a negative host unit is ignored", {100, 100}, -5, 100},
        {"a host unit that is not a number is ignored",
         {100, 100},
         std::numeric_limits<qreal>::quiet_NaN(),
         100},
        {"empty", {0, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(WidgetLayout::unitFor(c.size, c.host), c.expected, 1e-9);
    }
}

TEST(WidgetLayout, listFitsRowsIntoColumns)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        qreal unit;
        int count;
        qreal row;
        int maxColumns;
        bool header;
        WidgetLayout::ListFit expected;
    };
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    // Expected values are rows per column, columns and scale. Nine items over two columns need
    // five rows each; twenty would need ten but stop at the eight that fit. An unusable unit or
    // row height gives one row, one column and scale 1, even where two columns are allowed.
    const Case cases[] = {
        {"small, three rows", {100, 100}, 100, 3, 0.22, 1, true, {2, 1, 1.0}},
        {"small, empty list grows to its limit", {100, 100}, 100, 0, 0.22, 1, true, {2, 1, 1.12}},
        {"wide, short list grows further", {215, 100}, 100, 2, 0.22, 1, true, {2, 1, 1.45}},
        {"large, two columns", {215, 215}, 100, 9, 0.22, 2, true, {5, 2, 1.0}},
        {"large, too many rows", {215, 215}, 100, 20, 0.22, 2, true, {8, 2, 1.0}},
        {"one column keeps only what fits", {100, 100}, 100, 9, 0.22, 1, true, {2, 1, 1.0}},
        {"no header leaves room for a third row", {100, 100}, 100, 9, 0.22, 1, false, {3, 1, 1.0}},
        {"zero columns count as one", {100, 100}, 100, 9, 0.22, 0, true, {2, 1, 1.0}},
        {"too short for the header", {100, 30}, 100, 5, 0.22, 3, true, {1, 3, 1.0}},
        {"too short, one column", {100, 30}, 100, 5, 0.22, 1, true, {1, 1, 1.0}},
        {"negative count is an empty list", {100, 100}, 100, -4, 0.22, 1, true, {2, 1, 1.12}},
        {"no unit", {0, 0}, 0, 3, 0.22, 2, true, {1, 1, 1.0}},
        {"zero row", {100, 100}, 100, 3, 0, 2, true, {1, 1, 1.0}},
        {"negative row", {100, 100}, 100, 3, -0.2, 2, true, {1, 1, 1.0}},
        {"row not a number", {100, 100}, 100, 3, nan, 2, true, {1, 1, 1.0}},
        {"unit not a number", {100, 100}, nan, 3, 0.22, 2, true, {1, 1, 1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WidgetLayout layout{c.size, c.unit};
        const WidgetLayout::ListFit fit = layout.list(c.count, c.row, c.maxColumns, c.header);
        EXPECT_EQ(fit.perColumn, c.expected.perColumn);
        EXPECT_EQ(fit.columns, c.expected.columns);
        EXPECT_NEAR(fit.scale, c.expected.scale, 1e-9);
    }
}

TEST(WidgetLayout, hugeListsDoNotOverflow)
{
    // Rounding INT_MAX up to full columns by adding columns - 1 would overflow an int, so the
    // count is the largest there is and more than one column is asked for.
    const WidgetLayout layout{{215, 1e9}, 100};
    const WidgetLayout::ListFit fit = layout.list(std::numeric_limits<int>::max(), 0.22, 3, true);
    EXPECT_GE(fit.perColumn, 1);
    EXPECT_EQ(fit.columns, 3);
}

TEST(WidgetFrame, padsItsContentByAShareOfTheUnit)
{
    Environment env;
    const WidgetFrame padded(QRectF(10, 20, 200, 100), env);
    EXPECT_DOUBLE_EQ(padded.unit(), 100);
    // Padding is 0.105 of the unit, so 10.5 on each side: 200 - 21 = 179 and 100 - 21 = 79.
    EXPECT_EQ(padded.content(), QRectF(20.5, 30.5, 179, 79));

    env.widgetUnit = 84;
    const WidgetFrame plain(QRectF(10, 20, 200, 100), env, false);
    EXPECT_DOUBLE_EQ(plain.unit(), 84);
    EXPECT_EQ(plain.layout().size, QSizeF(200, 100));
    EXPECT_EQ(plain.content(), QRectF(10, 20, 200, 100));

    // Padding larger than the area leaves an empty rect, never an inverted one.
    env.widgetUnit = 1000;
    // At 105 a side, plain subtraction would give a width of 50 - 210 = -160.
    const WidgetFrame tiny(QRectF(0, 0, 50, 50), env);
    EXPECT_EQ(tiny.content().width(), 0);
    EXPECT_EQ(tiny.content().height(), 0);
}
