#pragma once

#include "Core/Look/RGB.h"

#include <QBrush>
#include <QColor>
#include <QRectF>

class QPainter;

// Small drawing pieces the board widgets share.
namespace WidgetPaint {

// A theme colour at an opacity.
QColor faded(const RGB &rgb, qreal opacity);
// A rounded bar with fully round ends; nothing for an empty rect.
void capsule(QPainter &painter, const QRectF &rect, const QBrush &brush);

} // namespace WidgetPaint
