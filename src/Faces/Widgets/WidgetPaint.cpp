/*
 * Gives theme colours an opacity and fills round-ended bars, leaving the painter's state as it
 * was.
 */
#include "Faces/Widgets/WidgetPaint.h"

#include <QPainter>

#include <algorithm>

namespace WidgetPaint {

QColor faded(const RGB &rgb, qreal opacity)
{
    QColor colour = rgb.toColor();
    colour.setAlphaF(float(opacity));
    return colour;
}

void capsule(QPainter &painter, const QRectF &rect, const QBrush &brush)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // Half the shorter side rounds the ends fully: 40 by 10 gets a radius of 5.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

} // namespace WidgetPaint
