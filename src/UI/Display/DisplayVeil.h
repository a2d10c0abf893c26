#pragma once

#include "UI/Display/MotionClock.h"
#include "UI/Kit/AnimationCurve.h"

#include <QWidget>

#include <chrono>

class QTimer;

// A black sheet over the whole display window that fades it in and out.
// Painting it needs no compositor, where window opacity does. Its frame
// timer runs only while a fade runs.
class DisplayVeil final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds FadeIn{400};
    static constexpr std::chrono::milliseconds FadeOut{150};
    static constexpr std::chrono::milliseconds FrameEvery{16};

    // Covers window and stays on top of its other children.
    DisplayVeil(MotionClock clock, QWidget *window);

    // From black to clear, timed from the first frame; the veil then hides.
    void fadeIn();
    // From where it is to black; finished() follows.
    void fadeOut();

    // 1 is black, 0 clear.
    qreal opacity() const;
    bool isRunning() const { return m_running; }
    // One frame: repaints and ends the fade once its time is up.
    void step();

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(qreal to, std::chrono::milliseconds span);
    qreal opacityAt(MotionTime now) const;

    MotionClock m_clock;
    QTimer *m_frames;
    MotionTime m_start{};
    AnimationCurve m_curve;
    qreal m_from = 1;
    qreal m_to = 1;
    bool m_running = false;
    bool m_waitingForFrame = false;
};
