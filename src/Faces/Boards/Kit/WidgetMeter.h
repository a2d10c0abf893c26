#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A horizontal bar: a track capsule and a filled capsule over it from the
// leading end. The fill is never narrower than the bar is high, so an empty
// meter still shows a dot.
namespace WidgetMeter {

// The value as drawn: 0 to 1, with anything not a number counting as 0.
double clamped(double value);
// The filled capsule's rect inside the bar.
QRectF fill(const QRectF &bar, double value);
void draw(
    QPainter &painter, const QRectF &bar, double value, const QColor &tint, const QColor &track);

} // namespace WidgetMeter
