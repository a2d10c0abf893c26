#pragma once

#include "UI/Display/MotionClock.h"
#include "UI/Display/SwipeDetector.h"
#include "UI/Kit/Animated.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QSizeF>

#include <optional>

// The row of faces as the user pulls it: the drag of a held button, the
// lean of a two-finger swipe, and where the row stands while it springs to
// the page it was moved to.
class FaceRow final
{
public:
    static inline const AnimationCurve Spring = AnimationCurve::springy(0.5, 0.85);
    // Only samples this recent count toward a drag's speed.
    static constexpr double VelocityWindowSeconds = 0.1;
    // The samples a drag keeps.
    static constexpr int MostSamples = 64;

    // Where the store stands, which the row's resting place follows.
    struct Place
    {
        int index = 0;
        int count = 1;
        bool offersLooks = false;
        friend bool operator==(const Place &, const Place &) = default;
    };

    // How a press ended: a click, a throw that asks for a step, or a drag
    // that springs back.
    struct Release
    {
        bool tap = false;
        std::optional<SwipeDetector::Step> step;
    };

    QPointF drag() const { return m_drag; }
    QPointF lean() const { return m_lean; }
    // The drag, else the lean.
    QPointF pull() const { return m_drag.isNull() ? m_lean : m_drag; }
    bool isPulled() const { return !m_drag.isNull() || !m_lean.isNull(); }
    // False when the lean is where it was.
    bool setLean(const QPointF &lean);

    void press(const QPointF &at, MotionTime now);
    bool isPressed() const { return m_press.has_value(); }
    // A move of the held button; true when it drags the row.
    bool move(const QPointF &at, MotionTime now);
    // The release of the held button, or none when none was held.
    std::optional<Release> release(const QPointF &at, MotionTime now, const QSizeF &page);
    void cancelPress() { m_press.reset(); }
    // The drag's speed over its last samples, in points a second.
    QPointF velocity() const;

    // Moves the row's resting place to `place`, with the pull as it is now;
    // along `curve` from where it stood, or at once.
    void retarget(const Place &place,
                  const QSizeF &page,
                  MotionTime now,
                  std::optional<AnimationCurve> curve);
    const Place &place() const { return m_place; }
    QPointF offset(const QSizeF &page, MotionTime now) const;
    bool isMoving(MotionTime now) const { return m_residual.isMoving(now); }
    void settle(MotionTime now) { m_residual.settle(now); }

private:
    struct Press
    {
        QPointF start;
        bool dragging = false;
        QList<QPair<MotionTime, QPointF>> samples;
    };
    struct Rest
    {
        QPointF drag;
        QPointF lean;
        Place place;
        friend bool operator==(const Rest &, const Rest &) = default;
    };

    QPointF restingOffset(const Rest &rest, const QSizeF &page) const;

    QPointF m_drag;
    QPointF m_lean;
    std::optional<Press> m_press;
    Place m_place;
    // The row rests where its state puts it; animations add a residual
    // that springs back to zero, so a resize never leaves it behind.
    Rest m_rest;
    Animated<QPointF> m_residual;
};
