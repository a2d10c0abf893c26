/*
 * Holds the owl's corner, which may be absent, and can put a new owl frame straight to the window.
 * putFrame does so only under the conditions of canPutFrame, and otherwise returns false with
 * nothing put.
 */
#include "UI/Display/OwlCorner.h"

#include "Faces/Owl/MascotCorner.h"
#include "UI/Display/PaintOrder.h"

#include <QWidget>
#include <QWindow>

OwlCorner::OwlCorner() = default;

OwlCorner::~OwlCorner() = default;

void OwlCorner::set(std::unique_ptr<MascotCorner> corner, Face face, bool reduceMotion)
{
    // A null corner removes the owl; a new one gets the face and motion setting at once.
    m_corner = std::move(corner);
    if (m_corner) {
        m_corner->setFace(face);
        m_corner->setReduceMotion(reduceMotion);
    }
}

bool OwlCorner::isShown() const
{
    return m_corner && m_corner->isShown();
}

void OwlCorner::setFace(Face face)
{
    if (m_corner)
        m_corner->setFace(face);
}

void OwlCorner::setReduceMotion(bool reduce)
{
    if (m_corner)
        m_corner->setReduceMotion(reduce);
}

QRect OwlCorner::rectIn(const QRectF &space, Qt::LayoutDirection direction) const
{
    if (!m_corner)
        return {};
    // Rounds outward to whole points before the slack is added, so a left edge at 10.4 becomes 10
    // less Slack.
    return MascotCorner::owlRect(space, m_corner->place(), direction)
        .toAlignedRect()
        .adjusted(-Slack, -Slack, Slack, Slack);
}

bool OwlCorner::canPutFrame(const QWindow *window,
                            const QRect &corner,
                            const std::optional<RepaintPlan::OwlShown> &drawn,
                            const QRect &widget) const
{
    // The owl must have been drawn in this very rectangle, since a frame put here would not clear
    // its old place. A corner partly outside the view is refused too.
    return m_put.canPut() && window && drawn && drawn->rect == corner && widget.contains(corner);
}

bool OwlCorner::putFrame(const QWidget &view,
                         const QRect &corner,
                         const std::optional<RepaintPlan::OwlShown> &drawn,
                         const PaintOrder &order)
{
    // Null until the window has a native handle, which canPutFrame checks before it is used below.
    QWindow *window = view.window()->windowHandle();
    if (!canPutFrame(window, corner, drawn, view.rect()))
        return false;
    const qreal ratio = view.devicePixelRatioF();
    const QRectF bounds(view.rect());
    // The position goes in as device pixels within the window: a corner at (100, 50) with a ratio
    // of 2 is put at (200, 100). The layers under the owl are painted through the same PaintOrder
    // that draws the owl.
    return m_put.put(
        *window,
        corner,
        ratio,
        view.mapTo(view.window(), corner.topLeft()) * ratio,
        [&](QPainter &under) { order.paintLayers(under, bounds); },
        [&](QPainter &owl) { order.drawCorner(owl, bounds, nullptr, true); });
}
