/*
 * Turns a request for the next redraw into one of two timers and reports back through frameDue or
 * boundaryDue. schedule stops the timer the request does not need, so at most one runs, and
 * m_scheduled remembers the request so that repeating it need not start a running timer again.
 */
#include "Faces/Kit/RedrawTimer.h"

#include "Core/Time/BoundaryTimer.h"

#include <QScreen>
#include <QTimer>

#include <cmath>

RedrawTimer::RedrawTimer(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_boundary(new BoundaryTimer(clock, BoundaryTimer::Unit::Minute, this))
    , m_frame(new QTimer(this))
{
    m_frame->setTimerType(Qt::PreciseTimer);
    connect(m_boundary, &BoundaryTimer::boundary, this, &RedrawTimer::boundaryDue);
    connect(m_frame, &QTimer::timeout, this, &RedrawTimer::frameDue);
}

int RedrawTimer::frameIntervalMs(const QScreen *screen)
{
    // No screen, or a rate of 1 or less, counts as 60 Hz, which rounds to 17 ms; 144 Hz gives 7.
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return qMax(1, int(std::lround(1000.0 / rate)));
}

void RedrawTimer::schedule(Redraw next,
                           const QScreen *screen,
                           std::chrono::milliseconds minimumFrame)
{
    // Both flags describe the previous request, so they must be read before m_scheduled is
    // overwritten.
    const bool wasFrame = m_scheduled == Redraw::NextFrame;
    const bool wasBoundary = m_scheduled == Redraw::NextSecond || m_scheduled == Redraw::NextMinute;
    m_scheduled = next;

    switch (next) {
    case Redraw::Never:
        stop();
        break;
    case Redraw::NextFrame:
        m_boundary->stop();
        m_frame->setInterval(qMax(frameIntervalMs(screen), int(minimumFrame.count())));
        if (!wasFrame || !m_frame->isActive())
            m_frame->start();
        break;
    case Redraw::NextSecond:
    case Redraw::NextMinute: {
        m_frame->stop();
        const auto unit = next == Redraw::NextSecond ? BoundaryTimer::Unit::Second
                                                     : BoundaryTimer::Unit::Minute;
        // A running boundary timer keeps its wall-clock target; restarting
        // it on every tick would only measure the same boundary again.
        if (!wasBoundary || !m_boundary->isActive() || m_boundary->unit() != unit) {
            // Going from seconds to minutes also lands here, because the unit differs.
            m_boundary->setUnit(unit);
            m_boundary->start();
        }
        break;
    }
    }
}

std::chrono::milliseconds RedrawTimer::frameInterval() const
{
    return m_frame->intervalAsDuration();
}

void RedrawTimer::stop()
{
    m_frame->stop();
    m_boundary->stop();
    // Forgetting the request makes the next schedule start its timer afresh.
    m_scheduled = Redraw::Never;
}
