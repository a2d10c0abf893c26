/*
 * Paints a dark fill and then a faint white rim along the same path, leaving the painter's state
 * as it was.
 */
#include "UI/Panels/Glass.h"

#include <QPainter>
#include <QPainterPath>

QColor Glass::fill(Backing backing)
{
    QColor color = QColor::fromRgbF(0.11f, 0.12f, 0.15f);
    if (backing == Backing::Translucent)
        color.setAlphaF(0.82f);
    return color;
}

void Glass::paint(QPainter &painter, const QPainterPath &shape, Backing backing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill(backing));
    // The pen straddles the path, so half of the rim lies outside it.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}
