/*
 * Builds the gradients, blended colours, capsule outlines and focus rings for brand controls.
 * gradient relies on mix for its lighter top colour.
 */
#include "UI/Kit/BrandShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRectF>
#include <QWidget>

namespace Brand {

QLinearGradient gradient(const QColor &color, const QRectF &rect)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, mix(color, Qt::white, 0.12));
    fill.setColorAt(1, color);
    return fill;
}

QColor mix(const QColor &a, const QColor &b, qreal fraction)
{
    // Each channel moves linearly: 0.2 toward 1 by 0.12 gives 0.2 + 0.8 * 0.12 = 0.296.
    const auto lerp = [fraction](float x, float y) { return float(x + (y - x) * fraction); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()),
                            lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()),
                            lerp(a.alphaF(), b.alphaF()));
}

bool showsFocusRing(const QWidget &widget)
{
    // Qt sets this attribute on the window when focus moves by keyboard.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &color)
{
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is 4 wide and centred on the outline; the intersection cuts off the outer half
    // and leaves 2 inside.
    painter.fillPath(stroker.createStroke(shape).intersected(shape), color);
    painter.restore();
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

} // namespace Brand
