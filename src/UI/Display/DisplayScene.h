#pragma once

#include "Core/Faces/Face.h"
#include "Faces/Kit/Environment.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/MotionClock.h"

#include <QDateTime>
#include <QRect>
#include <QRectF>

#include <optional>

class BackdropSlot;
class Clock;
class ControlsOverlay;
class DriftGlide;
class FacePages;
class FaceRow;
class FaceStore;
class FaceView;
class OwlCorner;
class QWidget;

// Where the picture, its pages and the owl lie in the display now, and what
// each page and the backdrop are told: what the parts that plan and paint
// the display read of the row, the drift, the store and the controls.
class DisplayScene final
{
public:
    // The picture reaches this far past every edge, so the drift never
    // uncovers one.
    static constexpr qreal Overscan = 8;

    // None of these is owned; all outlive the scene.
    DisplayScene(const QWidget &view,
                 const FaceStore &store,
                 const Clock &clock,
                 const MotionClock &motion,
                 const FacePages &pages,
                 const FaceRow &row,
                 const DriftGlide &drift,
                 const ControlsOverlay &controls,
                 const BackdropSlot &backdrop,
                 const OwlCorner &owl);

    // Theme, notch height and whether the display is really visible
    // (isCurrentFace), which each page narrows to its own. False when it is
    // what it was.
    bool setEnvironment(const Environment &env);
    const Environment &environment() const { return m_env; }

    // The moment a pending frame's region was worked out for: paints show
    // that moment, else the clock's.
    void setFrameMoment(const QDateTime &moment) { m_frameMoment = moment; }
    void forgetFrameMoment() { m_frameMoment.reset(); }
    QDateTime paintMoment() const;
    QDateTime now() const;

    QRect bounds() const;
    qreal ratio() const;
    // Where the picture stands now: the drift's glide in whole points. Off
    // screen nothing stands anywhere yet: the next picture is drawn whole.
    QPointF shownDrift() const;
    // The picture for a view of `bounds`: overscan and drift included.
    QRectF pictureRect(const QRectF &bounds) const;
    QSizeF pageSize() const;
    QPointF rowOffset() const;
    // Where a page of the row lies in `picture`, the row's offset included.
    QRectF pageRectIn(const QRectF &picture, qsizetype position) const;
    // Where the face on screen lies now, row, pull and drift included.
    QRectF currentPageRect() const;
    QRect cornerRect() const;
    QRect cornerRectIn(const QRectF &bounds) const;

    bool isAnimating() const;
    bool isPulled() const;
    Face currentFace() const;
    qsizetype position(Face face) const;
    FaceView *page(Face face) const;

    Environment pageEnvironment(Face face) const;
    Environment pageEnvironmentAt(Face face, const QDateTime &live) const;
    // Whether the face on screen covers the backdrop, so it may rest.
    bool backdropCovered() const;
    Environment backdropEnvironment() const;
    bool backdropMovesByFrame() const;
    qreal controlsOpacity() const;
    FaceControls::State controlsState() const;

private:
    const QWidget &m_view;
    const FaceStore &m_store;
    const Clock &m_clock;
    const MotionClock &m_motion;
    const FacePages &m_pages;
    const FaceRow &m_row;
    const DriftGlide &m_drift;
    const ControlsOverlay &m_controls;
    const BackdropSlot &m_backdrop;
    const OwlCorner &m_owl;
    Environment m_env;
    std::optional<QDateTime> m_frameMoment;
};
