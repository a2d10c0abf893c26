#pragma once

#include "UI/Display/MotionClock.h"
#include "UI/Kit/Animated.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

class QTimer;

// The burn-in shift as it glides to each new target in whole points: the
// picture moves only when the glide has come a whole point, so each step
// can move what is drawn instead of drawing it again.
class DriftGlide final : public QObject
{
    Q_OBJECT

public:
    static inline const AnimationCurve Curve = AnimationCurve::easeInOut(2.0);

    explicit DriftGlide(MotionClock motion, QObject *parent = nullptr);

    // False when the target is where it was.
    bool setTarget(const QPointF &target);
    QPointF target() const { return m_glide.target(); }
    // The glide at a moment, in whole points.
    QPoint at(MotionTime moment) const;
    // Where the picture was last drawn.
    QPoint shown() const { return m_shown; }
    void setShown(const QPoint &shown) { m_shown = shown; }

    // Starts the timer for the first moment the glide rounds to another
    // point than the one shown; stops it when `running` is false or the
    // glide rests there.
    void schedule(bool running);
    void stop();
    bool isScheduled() const;

signals:
    void stepDue();

private:
    MotionClock m_motion;
    Animated<QPointF> m_glide;
    QPoint m_shown;
    QTimer *m_step;
};
