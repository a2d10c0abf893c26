#include "Core/Boards/WidgetGrid.h"

#include "BoardPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
constexpr qint64 big = std::numeric_limits<qint64>::max();
constexpr qint64 small = std::numeric_limits<qint64>::min();
} // namespace

TEST(GridRect, isInGridChecksEveryNumberBeforeAdding)
{
    struct Case
    {
        GridRect rect;
        bool in;
    };
    const Case cases[] = {
        {{11, 7, 1, 1}, true},
        {{0, 0, 12, 8}, true},
        {{6, 0, 6, 8}, true},
        {{11, 0, 2, 1}, false},
        {{0, 7, 1, 2}, false},
        {{0, 0, 0, 1}, false},
        {{0, 0, 1, 0}, false},
        {{-1, 0, 1, 1}, false},
        {{12, 0, 1, 1}, false},
        {{0, 8, 1, 1}, false},
        // Sums that would wrap round to small numbers.
        {{1, 0, big, 1}, false},
        {{0, 1, 1, big}, false},
        {{big, 0, 1, 1}, false},
        {{small, 0, 1, 1}, false},
        {{2, 0, small + 3, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.rect));
        EXPECT_EQ(c.rect.isInGrid(), c.in);
    }
}

TEST(GridRect, overlapsOnlyWhenCellsAreShared)
{
    struct Case
    {
        GridRect a;
        GridRect b;
        bool overlap;
    };
    const Case cases[] = {
        {{0, 0, 2, 2}, {2, 0, 2, 2}, false},
        {{0, 0, 2, 2}, {0, 2, 2, 2}, false},
        {{0, 0, 2, 2}, {1, 1, 2, 2}, true},
        {{0, 0, 4, 4}, {1, 1, 1, 1}, true},
        {{3, 3, 1, 1}, {3, 3, 1, 1}, true},
        {{0, 0, big, 1}, {5, 0, 1, 1}, true},
        {{big, 0, big, 1}, {0, 0, 1, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " " + ::testing::PrintToString(c.b));
        EXPECT_EQ(c.a.overlaps(c.b), c.overlap);
        EXPECT_EQ(c.b.overlaps(c.a), c.overlap);
    }
}

TEST(WidgetGrid, firstFreeScansRowByRow)
{
    QList<GridRect> full;
    for (qint64 row = 0; row < 8; ++row) {
        for (qint64 column = 0; column < 12; ++column)
            full.append({column, row, 1, 1});
    }
    struct Case
    {
        const char *name;
        qint64 width;
        qint64 height;
        QList<GridRect> avoid;
        std::optional<GridRect> expected;
    };
    const Case cases[] = {
        {"empty board", 4, 4, {}, GridRect{0, 0, 4, 4}},
        {"beside a large", 4, 4, {{0, 0, 4, 4}}, GridRect{4, 0, 4, 4}},
        {"next row when the first is full", 2, 2, {{0, 0, 12, 1}}, GridRect{0, 1, 2, 2}},
        {"full board", 1, 1, full, std::nullopt},
        {"too wide", 13, 1, {}, std::nullopt},
        {"zero height", 1, 0, {}, std::nullopt},
        {"whole grid", 12, 8, {}, GridRect{0, 0, 12, 8}},
        {"only the last cell", 1, 1, full.mid(0, 95), GridRect{11, 7, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidgetGrid::firstFree(c.width, c.height, c.avoid), c.expected);
    }
}

TEST(WidgetGrid, frameLaysCellsOutWithMarginAndGap)
{
    EXPECT_EQ(WidgetGrid::frame({0, 0, 12, 8}, {1000, 500}, false), QRectF(25, 25, 950, 450));

    // Square cells centre the grid along the axis with room to spare.
    const QRectF square = WidgetGrid::frame({0, 0, 1, 1}, {1200, 500}, true);
    EXPECT_DOUBLE_EQ(square.x(), 258.75);
    EXPECT_DOUBLE_EQ(square.y(), 25);
    EXPECT_DOUBLE_EQ(square.width(), 43.125);
    EXPECT_DOUBLE_EQ(square.height(), 43.125);

    const QRectF second = WidgetGrid::frame({1, 1, 2, 1}, {1000, 500}, false);
    const double cell = 950.0 / 12 - 15 * 11 / 12.0;
    EXPECT_DOUBLE_EQ(second.x(), 25 + cell + 15);
    EXPECT_DOUBLE_EQ(second.width(), 2 * cell + 15);

    // A degenerate area draws zero-size cells, never negative ones.
    const QRectF tiny = WidgetGrid::frame({0, 0, 1, 1}, {-10, -10}, false);
    EXPECT_GE(tiny.width(), 0);
    EXPECT_GE(tiny.height(), 0);
}

TEST(WidgetGrid, targetRoundsToTheNearestOriginInsideTheGrid)
{
    const QSizeF area(1000, 500);
    const double step = WidgetGrid::frame({1, 1, 1, 1}, area, false).left()
                        - WidgetGrid::frame({0, 0, 1, 1}, area, false).left();
    const double rowStep = WidgetGrid::frame({1, 1, 1, 1}, area, false).top()
                           - WidgetGrid::frame({0, 0, 1, 1}, area, false).top();
    struct Case
    {
        const char *name;
        GridRect from;
        QPointF drag;
        GridRect expected;
    };
    const Case cases[] = {
        {"one and a half steps right", {0, 0, 2, 2}, {1.5 * step, 0}, {2, 0, 2, 2}},
        {"half a step left of the edge", {0, 0, 2, 2}, {-0.5 * step, 0}, {0, 0, 2, 2}},
        {"full width stays", {0, 0, 12, 8}, {5 * step, 3 * rowStep}, {0, 0, 12, 8}},
        {"past the right edge", {6, 0, 4, 2}, {20 * step, 0}, {8, 0, 4, 2}},
        {"down two rows", {0, 0, 2, 2}, {0, 2.2 * rowStep}, {0, 2, 2, 2}},
        {"huge drag", {0, 0, 2, 2}, {1e300, -1e300}, {10, 0, 2, 2}},
        {"not a number", {3, 3, 2, 2}, {qQNaN(), qInf()}, {3, 3, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidgetGrid::target(c.from, c.drag, area, false), c.expected);
    }
    // An area with no room has no step: the origin stays.
    const GridRect stays{3, 3, 2, 2};
    EXPECT_EQ(WidgetGrid::target(stays, {500, 500}, {0, 0}, false), stays);
}

TEST(WidgetSize, spansAndTitles)
{
    EXPECT_EQ(span(WidgetSize::Medium), std::make_pair(qint64(4), qint64(2)));
    EXPECT_EQ(span(WidgetSize::Half), std::make_pair(qint64(6), qint64(8)));
    EXPECT_EQ(title(WidgetSize::LargeWide), "Large Wide");
    EXPECT_EQ(title(WidgetSize::Mini), "Mini");
    EXPECT_EQ(widgetSizeFromStoredName("largeWide"), WidgetSize::LargeWide);
    EXPECT_EQ(widgetSizeFromStoredName("Large"), std::nullopt);
}
