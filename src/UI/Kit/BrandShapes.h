#pragma once

#include "Core/Look/BrandColors.h"

#include <QColor>
#include <QLinearGradient>

class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

// Fills and helpers built from the brand colours for the application's own windows.
namespace Brand {

// The colour's standard fill: a touch lighter at the top, the colour itself at the bottom.
QLinearGradient gradient(const QColor &color, const QRectF &rect);

// A rectangle with fully rounded ends.
QPainterPath capsule(const QRectF &rect);

// a moved toward b by the fraction (0 keeps a).
QColor mix(const QColor &a, const QColor &b, qreal fraction);

// Keyboard focus shows a ring; a click's focus does not, as in the platform's own controls.
bool showsFocusRing(const QWidget &widget);
// A two-pixel ring along the inside of the shape.
void drawFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &color);

} // namespace Brand
