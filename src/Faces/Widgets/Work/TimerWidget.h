#pragma once

#include "Core/Timers/TimerRun.h"
#include "Faces/Kit/PainterItem.h"

#include <QRectF>

class TimerStore;

// The one timer in a card: a ring, the time, its label, start-or-pause and
// reset buttons while the display shows its controls, and on very wide
// cards the moment a running countdown ends.
class TimerWidget final : public PainterItem
{
public:
    // Not owned; outlives the widget.
    explicit TimerWidget(TimerStore &store);

    // The ring's fill from 0 to 1.
    static double left(const TimerRun &run, const TimerRun::Pomodoro &plan, const QDateTime &now);
    // "25 min timer, 12:04".
    static QString accessibleLabel(const TimerRun &run,
                                   const TimerRun::Pomodoro &plan,
                                   const QDateTime &now);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;

private:
    struct Buttons
    {
        QRectF first; // start or pause
        QRectF reset;
    };
    // Where the buttons are for these bounds; empty when none show.
    Buttons buttons(const QRectF &bounds, const Environment &env) const;
    void drawButtons(QPainter &painter, const Buttons &at, qreal u, const Environment &env) const;

    TimerStore &m_store;
};
