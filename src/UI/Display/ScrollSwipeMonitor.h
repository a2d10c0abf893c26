#pragma once

#include "UI/Display/SwipeDetector.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QWindow;

// Watches one window's scroll events for two-finger swipes and hands each
// event's step and lean to a callback. Events pass on unchanged.
class ScrollSwipeMonitor final : public QObject
{
    Q_OBJECT

public:
    using OnSwipe = std::function<void(std::optional<SwipeDetector::Step>, QPointF lean)>;

    // Touchpads under X11 report no gesture phases: a pause this long ends
    // one gesture, and the next event begins another.
    static constexpr std::chrono::milliseconds gestureGap{150};

    // What a scroll event says, as far as swipes care.
    struct Scroll
    {
        Qt::ScrollPhase phase = Qt::NoScrollPhase;
        QPointF pixelDelta;
        bool inverted = false;
        quint64 timestampMs = 0;
    };

    explicit ScrollSwipeMonitor(OnSwipe onSwipe, QObject *parent = nullptr);

    // Without a window, nothing is watched.
    void start(QWindow *window);
    void stop();
    bool isActive() const { return !m_window.isNull(); }

    // One scroll event of the watched window; false when it is no trackpad
    // gesture (a mouse wheel, inertial scrolling) and was ignored.
    bool feed(const Scroll &scroll);
    // The fingers lifted: what the gap timer does for phase-less touchpads.
    void endGesture();

    const SwipeDetector &detector() const { return m_detector; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    OnSwipe m_onSwipe;
    SwipeDetector m_detector;
    std::optional<quint64> m_lastPhaseless;
    QTimer *m_gap;
};
