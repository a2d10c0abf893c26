#pragma once

#include <QColor>
#include <QLinearGradient>

class QRectF;

// The application's two colours; its own windows and panels are built from them.
namespace Brand {

QColor navy();
QColor yellow();

// The colour's standard fill: a touch lighter at the top, the colour itself at the bottom.
QLinearGradient gradient(const QColor &color, const QRectF &rect);

// a moved toward b by the fraction (0 keeps a).
QColor mix(const QColor &a, const QColor &b, qreal fraction);

} // namespace Brand
