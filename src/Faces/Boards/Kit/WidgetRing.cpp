/*
 * Draws a ring gauge and hands back the room inside it. The stroke width follows from the frame's
 * smaller side, circle places the stroke's middle line, and sweep turns the clamped value into
 * degrees.
 */
#include "Faces/Boards/Kit/WidgetRing.h"

#include "Faces/Boards/Kit/WidgetMeter.h"

#include <QPainter>

#include <algorithm>

namespace WidgetRing {

qreal lineWidth(qreal side)
{
    return 0.085 * side;
}

QRectF square(const QPointF &centre, qreal side)
{
    const qreal s = std::max<qreal>(0, side);
    return QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s);
}

QRectF circle(const QRectF &frame)
{
    const qreal side = std::max<qreal>(0, std::min(frame.width(), frame.height()));
    const qreal half = lineWidth(side) / 2;
    // At side 100 the stroke is 8.5, so the circle's side is 91.5 and the stroke's outer edge
    // meets the square.
    return square(frame.center(), side - 2 * half);
}

qreal sweep(double value)
{
    return 360.0 * WidgetMeter::clamped(value);
}

QRectF draw(
    QPainter &painter, const QRectF &frame, double value, const QColor &tint, const QColor &track)
{
    const qreal side = std::max<qreal>(0, std::min(frame.width(), frame.height()));
    const QRectF ring = circle(frame);
    if (side <= 0)
        return ring;
    const qreal line = lineWidth(side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, line, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    // A value of 0.25 gives 90 degrees, a span of -1440 from twelve o'clock; the minus sign makes
    // it run clockwise.
    const qreal degrees = sweep(value);
    if (degrees >= 360) {
        painter.setPen(QPen(tint, line, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
    } else if (degrees > 0) {
        painter.setPen(QPen(tint, line, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles anticlockwise from three o'clock in 1/16 degrees.
        painter.drawArc(ring, 90 * 16, -qRound(degrees * 16));
    }
    painter.restore();
    // Half the stroke lies inside the circle, so 91.5 shrinks to 83.
    return ring.adjusted(line / 2, line / 2, -line / 2, -line / 2);
}

} // namespace WidgetRing
