#pragma once

#include "Core/Faces/Face.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/FaceMaker.h"
#include "UI/Display/MotionClock.h"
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
    // The picture reaches this far past every edge, so the drift never
    // uncovers one.
    static constexpr qreal Overscan = 8;
    static constexpr std::chrono::milliseconds OwlFrame{34};
    static inline const AnimationCurve RowSpring = AnimationCurve::springy(0.5, 0.85);
    static inline const AnimationCurve DriftCurve = AnimationCurve::easeInOut(2.0);
    static inline const AnimationCurve ControlsCurve = AnimationCurve::easeInOut(0.3);
    // Only samples this recent count toward a drag's speed.
    static constexpr double VelocityWindowSeconds = 0.1;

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
    const Environment &environment() const { return m_env; }
    void setControlsVisible(bool visible);
    bool controlsVisible() const { return m_controlsVisible; }
    // The burn-in shift; changes glide over 2 s in whole points, each step
    // moving what is already drawn and painting only the strip it uncovers.
    void setDrift(const QPointF &drift);
    QPointF drift() const { return m_drift.target(); }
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
    MascotCorner *corner() const { return m_corner.get(); }
    // Puts a frame of the owl alone (device pixels) on the window at a
    // device point, past the backing store; false when it cannot, and the
    // frame is painted as usual.
    using FramePut = std::function<bool(QWindow &window, const QImage &frame, const QPoint &at)>;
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
    // parts of the face that turn and the owl's corner, or none for the
    // whole widget when more than one second passed or anything else moves.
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
    // controls while they show.
    std::vector<AccessiblePart> accessibleParts() const;
    // Moves on with every picture asked for or painted: the pieces read may differ then.
    quint64 partsRevision() const { return m_partsRevision; }
    // A click at a point as a screen reader presses it: an enabled control,
    // else the face's own buttons; it never closes the display. False when
    // nothing took it.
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
    // What the row's offset depends on besides the page size.
    struct RowState
    {
        QPointF drag;
        QPointF lean;
        int index = 0;
        int count = 1;
        bool offersLooks = false;
        friend bool operator==(const RowState &, const RowState &) = default;
    };

    struct Press
    {
        QPointF start;
        bool dragging = false;
        QList<QPair<MotionTime, QPointF>> samples;
    };

    QRectF pictureRect(const QRectF &bounds) const;
    QSizeF pageSize() const;
    bool offersLooks() const;
    bool backdropCovered() const;
    RowState rowState() const;
    QPointF offsetOf(const RowState &state) const;
    // The glide at a moment, in whole points.
    QPoint driftAt(MotionTime at) const;
    // Starts the step timer for the next whole-point step of the glide.
    void scheduleDriftStep();
    void retarget(std::optional<AnimationCurve> curve);
    void syncPages();
    void onStoreChanged();
    bool apply(const SwipeDetector::Step &step);
    void perform(FaceControls::Action action);
    // Hands a click to the face on screen; true when it used it.
    bool tapCurrentFace(const QPointF &at);
    // Where the face on screen lies now, row, pull and drift included.
    QRectF currentPageRect() const;
    void feedback();
    QPointF dragVelocity() const;
    void changed();
    void pageChanged(Face face);
    void tick();
    void repaintTurn();
    // Everything, for the present moment.
    void repaintWhole();
    // A frame: the part the faces' frame changes, else the whole.
    void repaintFrame();
    // Whether the picture shows an older second or minute than the faces
    // and the backdrop ask for.
    bool turned(const QDateTime &now) const;
    // The part of the faces that a tick at `now` repaints, the owl aside.
    std::optional<QRegion> turnRegion(const QDateTime &shown, const QDateTime &now) const;
    // A frame over a backdrop that moves by the frame: what the face and
    // the backdrop change, or std::nullopt to paint the whole.
    std::optional<QRegion> backdropFrameRegion(const QDateTime &shown,
                                               const QDateTime &now,
                                               const QRectF &picture,
                                               const Environment &backdropEnv) const;
    // The current face's dirty part at `asked` for a turn or a frame, or
    // none when anything else moves between `shown` and `now`.
    std::optional<QRegion> pageRegion(const QDateTime &shown,
                                      const QDateTime &now,
                                      const QDateTime &asked,
                                      bool frame) const;
    void schedule();

    // Everything but the owl.
    void paintLayers(QPainter &painter, const QRectF &bounds) const;
    // The layers within `region`, as a paint of part of the view.
    void paintLayersIn(QPainter &painter, const QRegion &region) const;
    // The faces' layer brought up to date, or null where it cannot stand in
    // for drawing them.
    const QImage *faceLayer() const;
    // The owl's square copied from what lay under it when last painted.
    void paintUnderCorner(QPainter &painter, const QRect &corner) const;
    // A frame of the owl alone in its unmoved square, through the frame put.
    bool putCornerFrame(const QRect &corner);
    void drawBackdrop(QPainter &painter, const QRectF &picture, const Environment &env) const;
    // Whether the face on screen paints the whole of bounds itself, opaque,
    // so nothing under it needs painting.
    bool currentPageFills(const QRectF &picture, const QRectF &bounds) const;
    // Pages that reach into `bounds` only: the neighbours stay unpainted.
    void drawPages(QPainter &painter, const QRectF &picture, const QRectF &bounds) const;
    // The owl, when `painted` (none: all of bounds) reaches its corner. It
    // moves on to the present only when its frame is due and its whole
    // corner is painted, or when `due` says its frame came.
    void drawCorner(QPainter &painter,
                    const QRectF &bounds,
                    const QRegion *painted,
                    bool due = false) const;
    void syncBackdrop();
    QRect cornerRect() const;
    QRect cornerRectIn(const QRectF &bounds) const;
    // Whether the owl in `corner` looks different at `now` from when it was
    // last drawn.
    bool cornerDue(const QRect &corner, const QDateTime &now) const;
    // Adds the owl's corner to a repaint at `now` when its frame is due or
    // the repaint reaches under it: the owl is drawn over what changed.
    void addCorner(QRegion &region, const QDateTime &now) const;

    FaceStore &m_store;
    FaceMaker m_makeFace;
    Foley *m_foley;
    Clock &m_clock;
    MotionClock m_motion;
    Environment m_env;
    bool m_controlsVisible = false;
    bool m_reduceMotion = false;
    std::unique_ptr<PainterItem> m_backdrop;
    BackdropView *m_backdropView = nullptr; // m_backdrop, when it is the settings-driven one
    std::unique_ptr<MascotCorner> m_corner;
    // Only the owl moves: frames repaint its square alone.
    bool m_onlyCornerMoves = false;
    // What the faces and the backdrop need, the owl aside.
    Redraw m_steady = Redraw::Never;
    std::map<Face, std::unique_ptr<FaceView>> m_pages;

    QPointF m_drag;
    QPointF m_lean;
    // The row rests where its state puts it; animations add a residual
    // that springs back to zero, so a resize never leaves it behind.
    RowState m_row;
    Animated<QPointF> m_rowResidual;
    Animated<QPointF> m_drift;
    // Where the picture was last drawn, whole points: it moves only by steps.
    QPoint m_driftShown;
    quint64 m_partsRevision = 0;
    QTimer *m_driftStep = nullptr;
    Animated<double> m_controlsOpacity;
    std::optional<Press> m_press;
    std::optional<FaceControls::Action> m_pressedControl;

    // The moment the picture was last asked to show whole or turned to.
    std::optional<QDateTime> m_shownAt;
    // The moment a pending frame's region was worked out for.
    std::optional<QDateTime> m_frameMoment;
    // What lies under the owl's square while only the owl moves, so its
    // frames copy that instead of painting the faces again.
    struct Under
    {
        QRect rect;
        QImage image;
    };
    mutable std::optional<Under> m_under;
    // The moment the owl was last drawn at, in which square, and when its
    // picture next changes: until then repaints draw it at that moment, so
    // frames of the faces may leave its corner alone.
    struct OwlShown
    {
        QDateTime moment;
        QDateTime due;
        QRect rect;
    };
    mutable std::optional<OwlShown> m_owlShown;
    // A frame's region as a page gave it and as it is repainted, rounded
    // out: a turning face gives the same one frame after frame.
    struct FramePart
    {
        QRegion given;
        QRect page;
        QRect widget;
        std::optional<QRegion> region;
    };
    mutable std::optional<FramePart> m_framePart;
    FramePut m_framePut;
    // The frame being drawn and the last one put; whether the window's
    // square still shows that one.
    QImage m_putFrame;
    std::unique_ptr<QPainter> m_putPainter;
    QImage m_lastPut;
    QRect m_lastPutRect;
    bool m_putShown = false;
    // The window shows a later owl than the backing store holds, until the
    // owl's square is painted again.
    mutable bool m_ownFramePut = false;
    // The faces drawn once over a backdrop that moves by the frame: each
    // frame lays them over what the backdrop changed instead of drawing
    // them again. `stale` is what the faces changed since; an image
    // without `drawn` is drawn whole first.
    struct FaceLayer
    {
        QImage image;
        QRegion stale;
        bool drawn = false;
        // Where the image has any pixel that is not clear, out to tiles.
        QRegion ink;
    };
    mutable FaceLayer m_faceLayer;

    ScrollSwipeMonitor *m_swipes;
    RedrawTimer *m_timer;
};
