#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A ring gauge in a square of side `side`: a track circle and, from the top
// clockwise, an arc of the value in the tint. The stroke stays inside the
// square.
namespace WidgetRing {

// The stroke width, 0.085 × the side.
qreal lineWidth(qreal side);
// The square of the given side centred on a point.
QRectF square(const QPointF &centre, qreal side);
// The circle the stroke runs along, inset by half the stroke.
QRectF circle(const QRectF &square);
// The arc's sweep in degrees, clockwise from the top (0 to 360).
qreal sweep(double value);
// Draws the ring in the square (its smaller side counts) and returns the
// rect inside the stroke, where the caller draws what the ring holds.
QRectF draw(
    QPainter &painter, const QRectF &square, double value, const QColor &tint, const QColor &track);

} // namespace WidgetRing
