/*
 * Does the arithmetic of the 12 by 8 board grid: whether a rect lies inside it or overlaps
 * another, where it is drawn, where the first free place is and where a drag ends. frame and
 * target use the same cell size and gap, so a drag is measured in the steps widgets are drawn in,
 * provided both get the same area and square flag. Named sizes are mapped to stored names, titles
 * and spans.
 */
#include "Core/Boards/WidgetGrid.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// a < b + c without computing a sum that could overflow.
bool lessThanSum(qint64 a, qint64 b, qint64 c)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // The true sum lies above the largest qint64 and so above a, whatever a is; in the next test
    // it lies below the smallest, so a cannot be less.
    if (c > 0 && b > max - c)
        return true;
    if (c < 0 && b < min - c)
        return false;
    return a < b + c;
}

// Negative values, NaN and infinity all become 0, so a cell size is never negative or endless.
double finiteOrZero(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

struct Metrics
{
    double cellWidth = 0;
    double cellHeight = 0;
    double gap = 0;
    double originX = 0;
    double originY = 0;
};

// The margin is 5% of the shorter side and the gap 3%. An area of 1600 by 1000 gives margin 50 and
// gap 30, so cells are (1600 - 100 - 330) / 12 = 97.5 wide and 86.25 high. With square both become
// 86.25 and the spare width goes to the sides, moving originX from 50 to 117.5.
Metrics metrics(const QSizeF &area, bool square)
{
    const double w = area.width();
    const double h = area.height();
    const double margin = 0.05 * std::min(w, h);
    Metrics m;
    m.gap = 0.6 * margin;
    m.cellWidth = finiteOrZero((w - 2 * margin - 11 * m.gap)) / 12;
    m.cellHeight = finiteOrZero((h - 2 * margin - 7 * m.gap)) / 8;
    if (square)
        m.cellWidth = m.cellHeight = std::min(m.cellWidth, m.cellHeight);
    m.originX = std::max(0.0, (w - 12 * m.cellWidth - 11 * m.gap) / 2);
    m.originY = std::max(0.0, (h - 8 * m.cellHeight - 7 * m.gap) / 2);
    return m;
}

constexpr std::array<const char16_t *, 9> s_sizeNames
    = {u"mini", u"small", u"medium", u"tall", u"large", u"wide", u"largeWide", u"half", u"full"};

} // namespace

bool GridRect::isInGrid() const
{
    if (column < 0 || column >= WidgetGrid::columns || row < 0 || row >= WidgetGrid::rows)
        return false;
    if (width < 1 || width > WidgetGrid::columns || height < 1 || height > WidgetGrid::rows)
        return false;
    return column + width <= WidgetGrid::columns && row + height <= WidgetGrid::rows;
}

bool GridRect::overlaps(const GridRect &other) const
{
    // On each axis, two spans meet when each starts before the other ends. A rect on columns 0 and
    // 1 and one starting at column 2 fail on 2 < 0 + 2.
    return lessThanSum(column, other.column, other.width)
           && lessThanSum(other.column, column, width) && lessThanSum(row, other.row, other.height)
           && lessThanSum(other.row, row, height);
}

size_t qHash(const GridRect &rect, size_t seed)
{
    return qHashMulti(seed, rect.column, rect.row, rect.width, rect.height);
}

const QList<WidgetSize> &allWidgetSizes()
{
    static const QList<WidgetSize> sizes = {WidgetSize::Mini,
                                            WidgetSize::Small,
                                            WidgetSize::Medium,
                                            WidgetSize::Tall,
                                            WidgetSize::Large,
                                            WidgetSize::Wide,
                                            WidgetSize::LargeWide,
                                            WidgetSize::Half,
                                            WidgetSize::Full};
    return sizes;
}

QString storedName(WidgetSize size)
{
    return QString::fromUtf16(s_sizeNames.at(size_t(size)));
}

std::optional<WidgetSize> widgetSizeFromStoredName(const QString &name)
{
    for (WidgetSize size : allWidgetSizes()) {
        if (storedName(size) == name)
            return size;
    }
    return std::nullopt;
}

QString title(WidgetSize size)
{
    if (size == WidgetSize::LargeWide)
        return QStringLiteral("Large Wide");
    const QString name = storedName(size);
    return name.left(1).toUpper() + name.mid(1);
}

std::pair<qint64, qint64> span(WidgetSize size)
{
    switch (size) {
    case WidgetSize::Mini:
        return {1, 1};
    case WidgetSize::Small:
        return {2, 2};
    case WidgetSize::Medium:
        return {4, 2};
    case WidgetSize::Tall:
        return {2, 4};
    case WidgetSize::Large:
        return {4, 4};
    case WidgetSize::Wide:
        return {6, 2};
    case WidgetSize::LargeWide:
        return {6, 4};
    case WidgetSize::Half:
        return {6, 8};
    case WidgetSize::Full:
        return {12, 8};
    }
    // Reached only by a value outside the enum, which then counts as small.
    return {2, 2};
}

namespace WidgetGrid {

QRectF frame(const GridRect &rect, const QSizeF &area, bool square)
{
    const Metrics m = metrics(area, square);
    // A run of n cells encloses n - 1 gaps: 2 cells of 97.5 with gap 30 are 225 long.
    const auto along = [](qint64 cells, double cell, double gap) {
        return double(cells) * cell + double(cells - 1) * gap;
    };
    return {double(rect.column) * (m.cellWidth + m.gap) + m.originX,
            double(rect.row) * (m.cellHeight + m.gap) + m.originY,
            along(rect.width, m.cellWidth, m.gap),
            along(rect.height, m.cellHeight, m.gap)};
}

std::optional<GridRect> firstFree(qint64 width, qint64 height, const QList<GridRect> &avoid)
{
    if (width < 1 || width > columns || height < 1 || height > rows)
        return std::nullopt;
    // The loop bounds keep each candidate in the grid, so only overlap is left to test. With a 2
    // by 2 at the origin, a 4 by 2 is blocked at columns 0 and 1 and lands at column 2.
    for (qint64 row = 0; row + height <= rows; ++row) {
        for (qint64 column = 0; column + width <= columns; ++column) {
            const GridRect candidate{column, row, width, height};
            const bool blocked = std::any_of(avoid.cbegin(),
                                             avoid.cend(),
                                             [&](const GridRect &other) {
                                                 return candidate.overlaps(other);
                                             });
            if (!blocked)
                return candidate;
        }
    }
    return std::nullopt;
}

GridRect target(const GridRect &rect, const QPointF &translation, const QSizeF &area, bool square)
{
    const QRectF first = frame({0, 0, 1, 1}, area, square);
    const QRectF next = frame({1, 1, 1, 1}, area, square);
    // The step is one cell plus one gap. A drag of 300 at step 127.5 is 2.35 steps, rounded to 2,
    // so column 3 becomes 5. With a step of 0 or a drag that is not finite, the origin comes back
    // as it was, unclamped.
    const auto moved = [](qint64 origin, double drag, double step, qint64 limit) -> qint64 {
        if (!(step > 0) || !std::isfinite(drag))
            return origin;
        const double upper = double(std::max<qint64>(limit, 0));
        // Clamped as a double, so a huge drag or origin never overflows.
        const double wanted = double(origin) + std::round(drag / step);
        return qint64(std::clamp(wanted, 0.0, upper));
    };
    GridRect result = rect;
    // The last column at which the rect still fits, 8 for a width of 4. A negative width counts as
    // 0, so the subtraction cannot overflow, and one wider than the grid leaves only column 0.
    const qint64 columnLimit = rect.width > columns ? 0 : columns - std::max<qint64>(rect.width, 0);
    const qint64 rowLimit = rect.height > rows ? 0 : rows - std::max<qint64>(rect.height, 0);
    result.column = moved(rect.column, translation.x(), next.left() - first.left(), columnLimit);
    result.row = moved(rect.row, translation.y(), next.top() - first.top(), rowLimit);
    return result;
}

} // namespace WidgetGrid
