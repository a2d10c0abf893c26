/*
 * Maps a series to evenly spaced points and paints them as a stroked line over a gradient that
 * fades towards the bottom. Drawing takes its geometry from the point mapping, which first settles
 * a range: the caller's if both ends are finite, else the finite extremes of the data. Nothing is
 * kept between calls.
 */
#include "Faces/Boards/Kit/Sparkline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Sparkline {

namespace {

constexpr double Tiny = 1e-9;

// Swapped ends of a given range are put in order. Data without a finite value falls back to a tiny
// range starting at 0.
Range rangeOf(const QList<double> &values, const std::optional<Range> &given)
{
    if (given && std::isfinite(given->lo) && std::isfinite(given->hi))
        return {std::min(given->lo, given->hi), std::max(given->lo, given->hi)};
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!std::isfinite(lo))
        lo = hi = 0;
    return {lo, std::max(hi, lo + Tiny)};
}

} // namespace

QList<QPointF> points(const QList<double> &values,
                      const std::optional<Range> &range,
                      const QRectF &rect)
{
    const qsizetype n = values.size();
    if (n < 2)
        return {};
    const Range r = rangeOf(values, range);
    // A given range may have equal ends, so the span needs its own floor to keep the division
    // below from hitting zero.
    const double span = std::max(r.hi - r.lo, Tiny);
    const qreal step = rect.width() / qreal(n - 1);
    const qreal pad = 0.04 * rect.height();
    const qreal usable = rect.height() - 2 * pad;
    QList<QPointF> result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double raw = values.at(i);
        // NaN needs its own test because it would pass through min and max unchanged; infinities
        // clamp to an edge.
        const double v = std::isnan(raw) ? r.lo : std::min(std::max(raw, r.lo), r.hi);
        // For a range of 0 to 10 and a height of 100, 10 lands at y 4, 5 at 50 and 0 at 96.
        const qreal y = (1 - (v - r.lo) / span) * usable + pad;
        result << QPointF(rect.left() + qreal(i) * step, rect.top() + y);
    }
    // Pins the last point to the edge despite rounding in the steps, so the filled area closes
    // with a vertical side.
    result.back().setX(rect.right());
    return result;
}

qreal lineWidth(qreal height)
{
    return std::max(0.03 * height, 1.5);
}

void draw(QPainter &painter,
          const QRectF &rect,
          const QList<double> &values,
          const std::optional<Range> &range,
          const QColor &tint)
{
    const QList<QPointF> line = points(values, range, rect);
    if (line.isEmpty() || rect.height() <= 0)
        return;
    QPainterPath stroke;
    stroke.addPolygon(QPolygonF(line));
    QPainterPath area = stroke;
    area.lineTo(rect.right(), rect.bottom());
    area.lineTo(rect.left(), rect.bottom());
    area.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fade(rect.topLeft(), rect.bottomLeft());
    QColor top = tint;
    top.setAlphaF(0.35f);
    QColor bottom = tint;
    bottom.setAlphaF(0.0f);
    fade.setColorAt(0, top);
    fade.setColorAt(1, bottom);
    painter.setPen(Qt::NoPen);
    painter.fillPath(area, fade);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(tint, lineWidth(rect.height()), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(stroke);
    painter.restore();
}

} // namespace Sparkline
