#pragma once

#include "Core/Timers/TimerRun.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class TimerStore;

// The timers face: the shared timer's big clock and the line under it, and
// capsule buttons for mode, length and start, pause or reset that show
// only with the display's controls. A finished countdown, and the first
// ten seconds of every pomodoro phase, turn the whole face green.
class TimersFace final : public PainterItem
{
public:
    // One capsule button as laid out and drawn.
    struct Button
    {
        QString title;
        QRectF rect;
        bool selected = false;
        qreal opacity = 1;
        bool enabled = true;
        std::function<void(TimerStore &)> act;
    };

    struct Layout
    {
        qreal unit = 0; // the buttons' type size
        QRectF clock;
        QRectF line;
        QList<Button> buttons;
    };

    // The store is not owned and outlives the face.
    TimersFace(TimerStore &store, bool controlsVisible);

    void setControlsVisible(bool visible) { m_controlsVisible = visible; }
    bool controlsVisible() const { return m_controlsVisible; }

    static Layout layout(const TimerRun &run,
                         const QDateTime &at,
                         const QRectF &bounds,
                         qreal typeScale,
                         bool controlsVisible);
    // Ink and background while the face shouts: none while it does not.
    struct Flash
    {
        QColor ink;
        QColor background;
    };
    static Flash flash(bool night);

    // Runs the button under the point, if one takes clicks; true when one did.
    bool tap(const QPointF &at, const QRectF &bounds, const Environment &env) override;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool coversBackdrop() const override { return m_shouting; }

private:
    TimerStore &m_store;
    bool m_controlsVisible;
    mutable bool m_shouting = false;
};
