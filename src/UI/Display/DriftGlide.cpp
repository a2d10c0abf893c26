/*
 * Turns a smooth glide into single whole-point steps. The timer fires once per schedule() call, so
 * whoever handles stepDue records the new point with setShown() and schedules again.
 */
#include "UI/Display/DriftGlide.h"

#include <QTimer>

#include <cmath>

DriftGlide::DriftGlide(MotionClock motion, QObject *parent)
    : QObject(parent)
    , m_motion(std::move(motion))
    , m_step(new QTimer(this))
{
    m_step->setSingleShot(true);
    connect(m_step, &QTimer::timeout, this, &DriftGlide::stepDue);
}

bool DriftGlide::setTarget(const QPointF &target)
{
    if (m_glide.target() == target)
        return false;
    m_glide.set(target, m_motion(), Curve);
    return true;
}

QPoint DriftGlide::at(MotionTime moment) const
{
    const QPointF glide = m_glide.value(moment);
    // Halves round away from zero, so 0.5 gives 1 and -0.5 gives -1.
    return {int(std::lround(glide.x())), int(std::lround(glide.y()))};
}

void DriftGlide::schedule(bool running)
{
    const MotionTime now = m_motion();
    m_glide.settle(now);
    if (!running) {
        m_step->stop();
        return;
    }
    // The glide is short and smooth: look ahead in small strides for the
    // first moment it rounds to another point.
    constexpr std::chrono::milliseconds Stride{10};
    // Starts at zero, so a step already due fires without delay; one first seen 130 ms ahead sets
    // the timer to 130 ms. The search ends once the glide rests on the shown point.
    for (std::chrono::milliseconds wait{0};; wait += Stride) {
        const MotionTime at = now + wait;
        if (this->at(at) != m_shown) {
            m_step->start(wait);
            return;
        }
        if (!m_glide.isMoving(at))
            break;
    }
    m_step->stop();
}

void DriftGlide::stop()
{
    m_step->stop();
}

bool DriftGlide::isScheduled() const
{
    return m_step->isActive();
}
