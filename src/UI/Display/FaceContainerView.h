#pragma once

#include "Core/Faces/Face.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "UI/Display/BackdropSlot.h"
#include "UI/Display/ControlsOverlay.h"
#include "UI/Display/DisplayScene.h"
#include "UI/Display/DriftStep.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/FaceLayer.h"
#include "UI/Display/FaceMaker.h"
#include "UI/Display/FacePages.h"
#include "UI/Display/FaceRow.h"
#include "UI/Display/FrameSchedule.h"
#include "UI/Display/MotionClock.h"
#include "UI/Display/OwlCorner.h"
#include "UI/Display/PaintOrder.h"
#include "UI/Display/RepaintPlan.h"
#include "UI/Display/RepaintRegions.h"
#include "UI/Display/SwipeDetector.h"
#include "UI/Kit/Animated.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class BackdropView;
class DriftGlide;
class RedrawTimer;
class Clock;
class FaceStore;
class FaceView;
class MascotCorner;
class Foley;
class ScrollSwipeMonitor;
class QPainter;
class QTimer;
class QWindow;

// The content of the desk display: the enabled faces side by side, one page
// each, the backdrop behind them and the controls over them. Drags, swipes
// and the controls move along the row and through the looks.
class FaceContainerView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal Overscan = DisplayScene::Overscan;
    static constexpr std::chrono::milliseconds OwlFrame = FrameSchedule::OwlFrame;

    // The store, clock and sound player are not owned and outlive the view;
    // the player may be null.
    FaceContainerView(FaceStore &store,
                      FaceMaker makeFace,
                      Foley *foley,
                      Clock &clock,
                      MotionClock motion = steadyMotionClock(),
                      QWidget *parent = nullptr);
    ~FaceContainerView() override;

    void setFaceMaker(FaceMaker makeFace);
    // Theme, notch height and whether the display is really visible
    // (isCurrentFace), which each page narrows to its own.
    void setEnvironment(const Environment &env);
    const Environment &environment() const { return m_scene.environment(); }
    void setControlsVisible(bool visible);
    bool controlsVisible() const { return m_controls.isVisible(); }
    // The burn-in shift; changes glide over 2 s in whole points, each step
    // moving what is already drawn and painting only the strip it uncovers.
    void setDrift(const QPointF &drift);
    QPointF drift() const;
    // Where the picture stands now: the glide rounded to whole points.
    QPointF shownDrift() const;
    // Moves the picture on to where the glide has come, when that is a
    // whole point away; the step timer calls it.
    void stepDrift();
    // Painted behind the faces, paused while the face on screen covers it.
    void setBackdrop(std::unique_ptr<PainterItem> backdrop);
    // The settings-driven backdrop, which also learns its size, the night
    // and whether it is seen.
    void setBackdrop(std::unique_ptr<BackdropView> backdrop);

    // The owl over the faces, drifting with them; follows the face on screen.
    void setCorner(std::unique_ptr<MascotCorner> corner);
    // The desktop asks for less motion: every page, the backdrop and the owl.
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_reduceMotion; }
    MascotCorner *corner() const { return m_owl.mascot(); }
    // Puts a frame of the owl alone (device pixels) on the window at a
    // device point, past the backing store; false when it cannot, and the
    // frame is painted as usual.
    using FramePut = OwlPut::FramePut;
    void setFramePut(FramePut put);

    // What a page is told, and what is shown now.
    Environment pageEnvironment(Face face) const;
    Environment pageEnvironmentAt(Face face, const QDateTime &live) const;
    Environment backdropEnvironment() const;
    FaceView *page(Face face) const;
    QList<Face> builtPages() const;
    QPointF rowOffset() const;
    QPointF pull() const;
    FaceControls::State controlsState() const;
    bool isAnimating() const;

    void paint(QPainter &painter, const QRectF &bounds) const;
    // What a tick at `now` repaints when the picture shows `shown`: the
    // parts of the face that turn and the owl's corner in one rectangle, or
    // none for the whole widget when more than one second passed or anything
    // else moves.
    std::optional<QRegion> tickRegion(const QDateTime &shown, const QDateTime &now) const;
    // What a frame at `now` repaints when the picture shows `shown`: the
    // part of the face that its frame changes, or none for the whole widget.
    std::optional<QRegion> frameRegion(const QDateTime &shown, const QDateTime &now) const;

    // What a change a page reports repaints, asked while the page reports
    // it: the cards of a board that changed (and the owl over them), or
    // none for the whole widget.
    std::optional<QRegion> pageChangeRegion(Face face) const;

    // A scroll event seen by the window's swipe monitor.
    void swiped(std::optional<SwipeDetector::Step> step, const QPointF &lean);

    // What a screen reader reads, in the view's coordinates: the face on
    // screen named as it names itself, holding its pieces, then the
    // controls, marked hidden while they do not show.
    std::vector<AccessiblePart> accessibleParts() const;
    // Moves on with every picture asked for or painted: the pieces read may differ then.
    quint64 partsRevision() const { return m_partsRevision; }
    // A click at a point as a screen reader presses it: an enabled control,
    // else the face's own buttons, whether the controls show or not (a
    // reader has no pointer to bring them); it never closes the display.
    // False when nothing took it.
    bool press(const QPointF &at);

signals:
    // A click that was neither a drag nor on a control.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool offersLooks() const;
    void retarget(std::optional<AnimationCurve> curve);
    void syncPages();
    void onStoreChanged();
    bool apply(const SwipeDetector::Step &step);
    // Hands a click to the face on screen; true when it used it. A reader's
    // press comes with the controls showing.
    bool tapCurrentFace(const QPointF &at, bool reader = false);
    void feedback();
    void changed();
    void pageChanged(Face face);
    void tick();
    void ownFrame();
    // The turn, with the owl's frame in `owl` when it comes with it.
    void repaintTurn(const QRegion &owl = {});
    // Everything, for the present moment.
    void repaintWhole();
    // A frame: the part the faces' frame changes, else the whole.
    void repaintFrame();
    void schedule();

    // A frame of the owl alone in its unmoved square, through the frame put.
    bool putCornerFrame(const QRect &corner);
    void syncBackdrop();

    FaceStore &m_store;
    Foley *m_foley;
    Clock &m_clock;
    MotionClock m_motion;
    bool m_reduceMotion = false;
    BackdropSlot m_backdrop;
    // Only the owl moves: frames repaint its square alone.
    bool m_onlyCornerMoves = false;
    FacePages m_pages;

    FaceRow m_row;
    DriftGlide *m_drift;
    // The window's backing store keeps a scrolled picture on the X server
    // until it is painted over, and sends it again, rectangle by rectangle
    // of what has not been, with every later repaint: frames of many small
    // parts split it into thousands.
    bool m_scrolledSince = false;
    quint64 m_partsRevision = 0;
    ControlsOverlay m_controls;

    RepaintPlan m_plan;
    OwlCorner m_owl;
    FaceLayer m_faceLayer;
    DisplayScene m_scene;
    RepaintRegions m_regions;
    PaintOrder m_paint;
    DriftStep m_driftStep;

    ScrollSwipeMonitor *m_swipes;
    RedrawTimer *m_timer;
};
