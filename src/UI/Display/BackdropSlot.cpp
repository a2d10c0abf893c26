/*
 * Owns the one item painted behind the faces and, when that item is a BackdropView, keeps a
 * second, typed pointer to it. Painting and redraw timing go through the item; geometry, night,
 * reduced motion and opacity go through the view, so a plain item skips them.
 */
#include "UI/Display/BackdropSlot.h"

#include "Faces/Backdrops/BackdropView.h"

#include <QPainter>

BackdropSlot::BackdropSlot() = default;

BackdropSlot::~BackdropSlot() = default;

void BackdropSlot::set(std::unique_ptr<PainterItem> backdrop)
{
    m_item = std::move(backdrop);
    // The view this pointed to, if any, was destroyed with the item just replaced.
    m_view = nullptr;
}

BackdropView *BackdropSlot::set(std::unique_ptr<BackdropView> backdrop)
{
    BackdropView *view = backdrop.get();
    m_item = std::move(backdrop);
    m_view = view;
    // The motion preference may have been set before this view arrived, so it is handed over here.
    if (view)
        view->setReduceMotion(m_reduceMotion);
    return view;
}

void BackdropSlot::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    if (m_view)
        m_view->setReduceMotion(reduce);
}

Environment BackdropSlot::environment(const Environment &env, bool covered, const QDateTime &now)
{
    Environment backdrop = env;
    if (covered)
        backdrop.isCurrentFace = false;
    return backdrop.at(now);
}

bool BackdropSlot::movesByFrame(const Environment &env) const
{
    return m_item && m_item->nextRedraw(env) == Redraw::NextFrame;
}

bool BackdropSlot::isOpaque(const Environment &env) const
{
    return m_view && m_view->isOpaque(env);
}

void BackdropSlot::sync(const QSizeF &picture, qreal ratio, const Environment &env, bool shown) const
{
    if (!m_view)
        return;
    m_view->setGeometry(picture, ratio);
    m_view->setNight(env.theme.isNight);
    m_view->setVisible(shown && env.isCurrentFace);
}

void BackdropSlot::draw(QPainter &painter, const QRectF &picture, const Environment &env) const
{
    if (!m_item)
        return;
    painter.save();
    m_item->paint(painter, picture, env);
    painter.restore();
}
