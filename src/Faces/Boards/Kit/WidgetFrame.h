#pragma once

#include "Faces/Boards/Kit/WidgetLayout.h"

#include <QRectF>

struct Environment;

// The outer frame of a widget's content: works out the unit from the host's
// `widgetUnit` (or the widget's own size) and gives the rect to draw in,
// padded on every edge by 0.105 units when asked.
class WidgetFrame
{
public:
    WidgetFrame(const QRectF &bounds, const Environment &env, bool padded = true);
    WidgetFrame(const QRectF &bounds, qreal hostUnit, bool padded = true);

    const WidgetLayout &layout() const { return m_layout; }
    qreal unit() const { return m_layout.unit; }
    // The widget's whole area.
    const QRectF &bounds() const { return m_bounds; }
    // Where the content goes: the bounds less the padding, never inverted.
    const QRectF &content() const { return m_content; }

private:
    QRectF m_bounds;
    WidgetLayout m_layout;
    QRectF m_content;
};
