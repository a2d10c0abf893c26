/*
 * Filters one window's wheel events into feed(), which sorts them by gesture phase, passes their
 * travel to the detector and reports the step and lean to the callback. Where events carry no
 * phase, a single-shot timer and the last timestamp stand in for the end and the beginning of a
 * gesture. ScrollEnd and endGesture() both reset the detector and report a zero lean, so a pull in
 * progress is let go.
 */
#include "UI/Display/ScrollSwipeMonitor.h"

#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

ScrollSwipeMonitor::ScrollSwipeMonitor(OnSwipe onSwipe, QObject *parent)
    : QObject(parent)
    , m_onSwipe(std::move(onSwipe))
    , m_gap(new QTimer(this))
{
    m_gap->setSingleShot(true);
    m_gap->setInterval(gestureGap);
    connect(m_gap, &QTimer::timeout, this, &ScrollSwipeMonitor::endGesture);
}

void ScrollSwipeMonitor::start(QWindow *window)
{
    stop();
    if (!window)
        return;
    m_window = window;
    window->installEventFilter(this);
}

void ScrollSwipeMonitor::stop()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.clear();
    m_gap->stop();
    m_detector.reset();
    m_lastPhaseless.reset();
}

bool ScrollSwipeMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<const QWheelEvent *>(event);
        feed({wheel->phase(), wheel->pixelDelta(), wheel->inverted(), wheel->timestamp()});
    }
    return false;
}

bool ScrollSwipeMonitor::feed(const Scroll &scroll)
{
    bool began = false;
    bool ended = false;
    switch (scroll.phase) {
    case Qt::ScrollMomentum:
        return false;
    case Qt::NoScrollPhase:
        // A classic wheel gives no pixel distances.
        if (scroll.pixelDelta.isNull())
            return false;
        // The timestamps decide as well as the timer, so a timer that fires late does not join two
        // gestures: after 1000 ms, an event at 1150 continues and one at 1151 begins anew. A
        // timestamp that runs backwards begins one too, which keeps the unsigned subtraction from
        // wrapping.
        began = !m_lastPhaseless || scroll.timestampMs < *m_lastPhaseless
                || scroll.timestampMs - *m_lastPhaseless > quint64(gestureGap.count());
        m_lastPhaseless = scroll.timestampMs;
        m_gap->start();
        break;
    case Qt::ScrollBegin:
        began = true;
        break;
    case Qt::ScrollUpdate:
        break;
    case Qt::ScrollEnd:
        ended = true;
        break;
    }

    // Inverted scrolling already follows the fingers; other deltas are turned round, so that left
    // and up are negative either way.
    const double sign = scroll.inverted ? 1 : -1;
    const std::optional<SwipeDetector::Step> step = m_detector.feed(began,
                                                                    scroll.pixelDelta.x() * sign,
                                                                    scroll.pixelDelta.y() * sign);
    QPointF lean;
    if (ended)
        m_detector.reset();
    else
        lean = m_detector.lean();
    if (m_onSwipe)
        m_onSwipe(step, lean);
    return true;
}

void ScrollSwipeMonitor::endGesture()
{
    m_gap->stop();
    m_lastPhaseless.reset();
    m_detector.reset();
    if (m_onSwipe)
        m_onSwipe(std::nullopt, QPointF());
}
