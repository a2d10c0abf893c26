#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// A widget's cell rectangle on the 12 by 8 board grid; column 0 is the left
// edge, row 0 the top.
struct GridRect
{
    qint64 column = 0;
    qint64 row = 0;
    qint64 width = 0;
    qint64 height = 0;

    // Each number is range-checked before any sum, so stored values near the
    // integer limits never overflow.
    bool isInGrid() const;
    // Sharing an edge is not overlapping. Safe for any values.
    bool overlaps(const GridRect &other) const;

    friend bool operator==(const GridRect &, const GridRect &) = default;
};

size_t qHash(const GridRect &rect, size_t seed = 0);

// The named spans widgets are added and resized with.
enum class WidgetSize { Mini, Small, Medium, Tall, Large, Wide, LargeWide, Half, Full };

const QList<WidgetSize> &allWidgetSizes();
QString storedName(WidgetSize size);
std::optional<WidgetSize> widgetSizeFromStoredName(const QString &name);
QString title(WidgetSize size);
// (columns, rows)
std::pair<qint64, qint64> span(WidgetSize size);

namespace WidgetGrid {

constexpr qint64 columns = 12;
constexpr qint64 rows = 8;

// Where a rect is drawn in an area of the given size; with `square` the
// cells are square and the grid is centred.
QRectF frame(const GridRect &rect, const QSizeF &area, bool square);
// The first origin, row by row, where a width by height rect fits in the grid
// and overlaps none of the rects to avoid.
std::optional<GridRect> firstFree(qint64 width, qint64 height, const QList<GridRect> &avoid);
// The rect at the origin nearest to where a drag of `translation` from `rect`
// ends, kept inside the grid; whether that place is free is not tested.
GridRect target(const GridRect &rect, const QPointF &translation, const QSizeF &area, bool square);

} // namespace WidgetGrid
