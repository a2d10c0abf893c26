#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

// A filled line chart of a series, oldest value on the left edge, newest on
// the right. Without a range the series spans the height less a 4 % margin.
namespace Sparkline {

struct Range
{
    double lo = 0;
    double hi = 1;
};

// The points of the line in a rect; fewer than two values give none. Values
// outside the range sit on its edges; values that are not numbers sit at
// the bottom of the band.
QList<QPointF> points(const QList<double> &values,
                      const std::optional<Range> &range,
                      const QRectF &rect);
// The stroke width for a chart height.
qreal lineWidth(qreal height);
void draw(QPainter &painter,
          const QRectF &rect,
          const QList<double> &values,
          const std::optional<Range> &range,
          const QColor &tint);

} // namespace Sparkline
