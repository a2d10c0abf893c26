/*
 * Draws a capsule meter in two layers: clamped brings the value into range, fill turns it into a
 * rect, and draw paints that rect over the full track.
 */
#include "Faces/Boards/Kit/WidgetMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace WidgetMeter {

double clamped(double value)
{
    // std::clamp would hand NaN straight back, so it is caught first.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

QRectF fill(const QRectF &bar, double value)
{
    const qreal w = std::max<qreal>(0, bar.width());
    const qreal h = std::max<qreal>(0, bar.height());
    // A 100 by 10 bar at 0.05 asks for 5 but gets 10, a round dot; at 0.5 it gets 50.
    return QRectF(bar.left(), bar.top(), std::max(h, w * clamped(value)), h);
}

static void capsule(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

void draw(QPainter &painter, const QRectF &bar, double value, const QColor &tint, const QColor &track)
{
    if (bar.width() <= 0 || bar.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    capsule(painter, bar, track);
    capsule(painter, fill(bar, value), tint);
    painter.restore();
}

} // namespace WidgetMeter
