#pragma once

#include "Core/Timers/TimerRun.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QRectF>

#include <chrono>
#include <optional>

class TimerStore;

// The one timer in a card: a ring, the time, its label, start-or-pause and
// reset buttons while the display shows its controls, and on very wide
// cards the moment a running countdown ends.
class TimerWidget final : public PainterItem
{
public:
    // The buttons fade in and out with the display's controls.
    static constexpr std::chrono::milliseconds ControlsFade{250};

    // Not owned; outlives the widget.
    explicit TimerWidget(TimerStore &store);

    // The ring's fill from 0 to 1.
    static double left(const TimerRun &run, const TimerRun::Pomodoro &plan, const QDateTime &now);
    // "25 min timer, 12:04".
    static QString accessibleLabel(const TimerRun &run,
                                   const TimerRun::Pomodoro &plan,
                                   const QDateTime &now);

    // The buttons show and hide at once; false when nothing changed.
    bool setReduceMotion(bool reduce);
    // How much of the buttons shows at env's moment, 0 to 1.
    qreal controlsLevel(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    QString accessibleName(const Environment &env) const override;
    // Start or pause, and reset, while they show.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    // The controls as last seen and when they last changed.
    struct Controls
    {
        bool visible = false;
        qreal from = 0;
        QDateTime since;
    };
    void follow(const Environment &env) const;
    qreal level(const Environment &env) const;
    bool isFading(const Environment &env) const;

    struct Buttons
    {
        QRectF first; // start or pause
        QRectF reset;
    };
    // Where the buttons are for these bounds; empty when none show.
    Buttons buttons(const QRectF &bounds, const Environment &env) const;
    // Where they sit whether or not the controls show; empty when the card
    // has no room for them.
    Buttons place(const QRectF &bounds, const Environment &env) const;
    void drawButtons(QPainter &painter, const Buttons &at, qreal u, const Environment &env) const;

    TimerStore &m_store;
    bool m_reduceMotion = false;
    mutable std::optional<Controls> m_controls;
};
