#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QObject>

#include <chrono>

class BoundaryTimer;
class Clock;
class QScreen;
class QTimer;

// The timers behind a host's redraws: frames at the screen's refresh rate,
// turns of the second or minute from the wall clock, or nothing at all.
class RedrawTimer final : public QObject
{
    Q_OBJECT

public:
    RedrawTimer(Clock &clock, QObject *parent = nullptr);

    // Frames come no faster than the screen's refresh rate, nor than minimumFrame.
    void schedule(Redraw next,
                  const QScreen *screen,
                  std::chrono::milliseconds minimumFrame = std::chrono::milliseconds(0));
    void stop();
    Redraw scheduled() const { return m_scheduled; }
    std::chrono::milliseconds frameInterval() const;

    static int frameIntervalMs(const QScreen *screen);

signals:
    void frameDue();
    void boundaryDue();

private:
    BoundaryTimer *m_boundary;
    QTimer *m_frame;
    Redraw m_scheduled = Redraw::Never;
};
