#pragma once

#include "Core/Timers/TimerRun.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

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
        // One of a row of choices (a mode or a length), read as chosen or not.
        bool choice = false;
    };

    struct Layout
    {
        qreal unit = 0; // the buttons' type size
        QRectF clock;
        QRectF line;
        QList<Button> buttons;
    };

    static constexpr double FlashSeconds = 0.8;
    static constexpr double ControlsSeconds = 0.3;
    static constexpr double PressedSeconds = 0.2;

    // The store is not owned and outlives the face.
    TimersFace(TimerStore &store, bool controlsVisible);

    // The buttons fade in or out from the next moment the face is drawn at.
    void setControlsVisible(bool visible);
    bool controlsVisible() const { return m_controlsVisible; }
    // Fades then happen at once.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

    // `controlsShown` is how far the buttons have faded in (none: all or
    // nothing as `controlsVisible` says); they take clicks only when visible.
    static Layout layout(const TimerRun &run,
                         const QDateTime &at,
                         const QRectF &bounds,
                         qreal typeScale,
                         bool controlsVisible,
                         std::optional<qreal> controlsShown = std::nullopt);
    // The moments to redraw a running timer at: every whole second counted
    // from the moment it would have started from zero, so the clock turns
    // exactly when its text does. The time from `at` to the next one.
    static std::chrono::milliseconds untilNextTick(const TimerRun &run, const QDateTime &at);
    // Ink and background while the face shouts: none while it does not.
    struct Flash
    {
        QColor ink;
        QColor background;
    };
    static Flash flash(bool night);

    // Runs the button under the point, if one takes clicks; true when one did.
    // The buttons take clicks while the controls show, by the face's word or
    // by the environment's (a reader's press comes with them showing).
    bool tap(const QPointF &at, const QRectF &bounds, const Environment &env) override;

    // How far the green has come in at a moment: 0 to 1 over 0.8 s from the
    // moment the shout began, and back when it ends.
    qreal flashLevel(const QDateTime &at) const;
    // How far the buttons have faded in at a moment.
    qreal controlsLevel(const QDateTime &at) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The timer's label and time: "25 min timer, 12:04".
    QString accessibleName(const Environment &env) const override;
    // Every button as a reader's button, hidden ones too while the controls
    // do not show; the length row only while it has a place on screen.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    // Between the run's seconds nothing changes, and at a turn only the
    // clock's digits and the line's band whose texts changed since they
    // were last drawn; anything else moving repaints the whole.
    QRegion frameDirtyRegion(const QRectF &bounds, const Environment &env) const override;
    bool coversBackdrop() const override { return m_shouting; }
    // The flash's ink while it shouts, so the display's controls stay readable.
    std::optional<QColor> ink(const Environment &env) const override;

private:
    bool isMoving(const QDateTime &at) const;

    TimerStore &m_store;
    bool m_controlsVisible;
    bool m_reduceMotion = false;
    mutable bool m_shouting = false;
    // The last shout seen, and a shout ended by a reset fading out.
    mutable qreal m_lastLevel = 0;
    mutable std::optional<QDateTime> m_stoppedAt;
    mutable qreal m_stoppedFrom = 0;
    // The buttons' fade: from where, and since when (none until first drawn).
    qreal m_controlsFrom = 0;
    mutable qreal m_lastControlsLevel = 0;
    mutable std::optional<QDateTime> m_controlsSince;
    mutable bool m_controlsPending = false;
    // The last button clicked, by its place in the layout, drawn pressed
    // for a moment.
    std::optional<std::pair<qsizetype, QDateTime>> m_pressed;
    // What the last paint that reached the whole of the clock's and the
    // line's bands drew there.
    struct Drawn
    {
        QRectF bounds;
        QRectF clock;
        QRectF line;
        qreal typeScale = 1;
        qreal flash = 0;
        qreal controls = 0;
        // The clock's pieces as they stand on screen: a turn repaints only
        // the digits that differ.
        QList<FixedDigits::Piece> time;
        QString label;
    };
    mutable std::optional<Drawn> m_drawn;
};
