#include "UI/Display/DriftStep.h"

#include "UI/Display/ControlsOverlay.h"
#include "UI/Display/DisplayScene.h"
#include "UI/Display/DriftGlide.h"
#include "UI/Display/OwlPut.h"
#include "UI/Display/RepaintPlan.h"

#include <QWidget>

#include <cmath>

DriftStep::DriftStep(QWidget &view,
                     DriftGlide &glide,
                     const ControlsOverlay &controls,
                     const DisplayScene &scene,
                     RepaintPlan &plan,
                     OwlPut &owlPut)
    : m_view(view)
    , m_glide(glide)
    , m_controls(controls)
    , m_scene(scene)
    , m_plan(plan)
    , m_owlPut(owlPut)
{}

void DriftStep::setTarget(const QPointF &target)
{
    if (m_glide.setTarget(target))
        m_glide.schedule(m_view.isVisible());
}

QPointF DriftStep::target() const
{
    return m_glide.target();
}

DriftStep::Moved DriftStep::step(MotionTime now)
{
    const QPoint to = m_glide.at(now);
    const QPoint by = to - m_glide.shown();
    if (by.isNull())
        return Moved::Not;
    // Only the picture moves: the controls stay, and a moving row or a
    // backdrop that paints every frame is drawn whole anyway. A point
    // that is no whole number of pixels cannot be scrolled cleanly.
    const qreal ratio = m_scene.ratio();
    const bool scrolls = ratio == std::round(ratio) && m_controls.opacity(now) <= 0
                         && !m_scene.isAnimating() && !m_scene.isPulled()
                         && !m_scene.backdropMovesByFrame();
    if (!scrolls)
        return Moved::Whole;
    m_glide.setShown(to);
    // What is drawn moves along; the strip it uncovers is painted.
    m_plan.forgetFrame();
    m_owlPut.forgetUnder();
    m_plan.moveOwl(by);
    m_view.scroll(by.x(), by.y(), m_view.rect());
    // The scroll moves the backing store's owl, which may be older than the
    // one put on the window.
    if (m_owlPut.isAhead() && m_plan.owl())
        m_view.update(m_plan.owl()->rect);
    m_owlPut.hide();
    return Moved::Scrolled;
}
