/*
 * Derives a widget's unit, padding and content rect once, at construction. The layout must be
 * initialised before the body runs, because the inset is taken from its unit.
 */
#include "Faces/Boards/Kit/WidgetFrame.h"

#include "Faces/Kit/Environment.h"

WidgetFrame::WidgetFrame(const QRectF &bounds, const Environment &env, bool padded)
    : WidgetFrame(bounds, env.widgetUnit, padded)
{}

WidgetFrame::WidgetFrame(const QRectF &bounds, qreal hostUnit, bool padded)
    : m_bounds(bounds)
    , m_layout{bounds.size(), WidgetLayout::unitFor(bounds.size(), hostUnit)}
{
    const qreal inset = padded ? m_layout.pad() : 0;
    // A widget smaller than its padding gets an empty content rect.
    const qreal w = std::max<qreal>(0, bounds.width() - 2 * inset);
    const qreal h = std::max<qreal>(0, bounds.height() - 2 * inset);
    m_content = QRectF(bounds.left() + inset, bounds.top() + inset, w, h);
}
