#include "UI/Display/FaceContainerView.h"

#include "Core/Faces/FaceStore.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Time/Clock.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/NameNotice.h"
#include "Faces/Kit/RedrawTimer.h"
#include "Faces/Owl/MascotCorner.h"
#include "Platform/Foley.h"
#include "UI/Display/DisplayReading.h"
#include "UI/Display/DriftGlide.h"
#include "UI/Display/FaceContainerAccessible.h"
#include "UI/Display/FacePull.h"
#include "UI/Display/FrameSchedule.h"
#include "UI/Display/ScrollSwipeMonitor.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

FaceContainerView::FaceContainerView(FaceStore &store,
                                     FaceMaker makeFace,
                                     Foley *foley,
                                     Clock &clock,
                                     MotionClock motion,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_foley(foley)
    , m_clock(clock)
    , m_motion(motion ? std::move(motion) : steadyMotionClock())
    , m_pages(std::move(makeFace), [this](Face face) { pageChanged(face); })
    , m_drift(new DriftGlide(m_motion, this))
    , m_scene(*this,
              m_store,
              m_clock,
              m_motion,
              m_pages,
              m_row,
              *m_drift,
              m_controls,
              m_backdrop,
              m_owl)
    , m_regions(m_scene, m_backdrop, m_owl, m_plan, m_faceLayer)
    , m_paint(m_scene, m_pages, m_backdrop, m_owl, m_regions, m_plan, m_faceLayer)
    , m_driftStep(*this, *m_drift, m_controls, m_scene, m_plan, m_owl.put())
    , m_swipes(new ScrollSwipeMonitor([this](std::optional<SwipeDetector::Step> step,
                                             QPointF lean) { swiped(step, lean); },
                                      this))
    , m_timer(new RedrawTimer(clock, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_drift, &DriftGlide::stepDue, this, &FaceContainerView::stepDrift);
    connect(m_timer, &RedrawTimer::boundaryDue, this, &FaceContainerView::tick);
    connect(m_timer, &RedrawTimer::frameDue, this, [this] {
        if (m_onlyCornerMoves)
            ownFrame();
        else
            repaintFrame();
        schedule();
    });
    connect(&m_store, &FaceStore::changed, this, &FaceContainerView::onStoreChanged);
    m_row.retarget({m_store.index(), int(m_store.faces().size()), offersLooks()},
                   m_scene.pageSize(),
                   m_motion(),
                   std::nullopt);
    syncPages();
    FaceContainerAccessible::install();
    // The face on screen is the first piece; its name is what a reader hears.
    new NameNotice(
        *this,
        [this] {
            const Face current = m_store.currentFace();
            const FaceView *view = page(current);
            return view ? view->accessibleName(m_scene.pageEnvironment(current)) : QString();
        },
        [this] {
            QAccessibleInterface *display = QAccessible::queryAccessibleInterface(this);
            return display ? display->child(0) : nullptr;
        });
}

FaceContainerView::~FaceContainerView() = default;

void FaceContainerView::setFaceMaker(FaceMaker makeFace)
{
    m_pages.setMaker(std::move(makeFace));
    syncPages();
    changed();
}

void FaceContainerView::setEnvironment(const Environment &env)
{
    if (m_scene.setEnvironment(env))
        changed();
}

void FaceContainerView::setControlsVisible(bool visible)
{
    if (!m_controls.setVisible(visible, m_motion()))
        return;
    m_pages.setControlsVisible(visible);
    changed();
}

void FaceContainerView::setDrift(const QPointF &drift)
{
    m_driftStep.setTarget(drift);
}

QPointF FaceContainerView::drift() const
{
    return m_driftStep.target();
}

void FaceContainerView::stepDrift()
{
    if (!isVisible())
        return;
    switch (m_driftStep.step(m_motion())) {
    case DriftStep::Moved::Not:
        break;
    case DriftStep::Moved::Scrolled:
        ++m_partsRevision;
        m_scrolledSince = true;
        break;
    case DriftStep::Moved::Whole:
        repaintWhole();
        break;
    }
    m_drift->schedule(isVisible());
}

void FaceContainerView::setBackdrop(std::unique_ptr<PainterItem> backdrop)
{
    m_backdrop.set(std::move(backdrop));
    changed();
}

void FaceContainerView::setBackdrop(std::unique_ptr<BackdropView> backdrop)
{
    if (BackdropView *view = m_backdrop.set(std::move(backdrop)))
        connect(view, &BackdropView::changed, this, &FaceContainerView::changed);
    changed();
}

void FaceContainerView::setFramePut(FramePut put)
{
    m_owl.put().setPut(std::move(put));
}

void FaceContainerView::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    m_pages.setReduceMotion(reduce);
    m_backdrop.setReduceMotion(reduce);
    m_owl.setReduceMotion(reduce);
    changed();
}

// The settings-driven backdrop learns what it may do from the page in front.
void FaceContainerView::syncBackdrop()
{
    if (!m_backdrop.view())
        return;
    m_backdrop.sync(m_scene.pictureRect(QRectF(rect())).size(),
                    devicePixelRatioF(),
                    m_scene.backdropEnvironment(),
                    isVisible());
}

void FaceContainerView::setCorner(std::unique_ptr<MascotCorner> corner)
{
    m_owl.set(std::move(corner), m_store.currentFace(), m_reduceMotion);
    changed();
}

QList<Face> FaceContainerView::builtPages() const
{
    return m_pages.built();
}

FaceView *FaceContainerView::page(Face face) const
{
    return m_pages.page(face);
}

bool FaceContainerView::offersLooks() const
{
    return !styles(m_store.currentFace()).isEmpty();
}

Environment FaceContainerView::pageEnvironment(Face face) const
{
    return m_scene.pageEnvironment(face);
}

Environment FaceContainerView::pageEnvironmentAt(Face face, const QDateTime &live) const
{
    return m_scene.pageEnvironmentAt(face, live);
}

Environment FaceContainerView::backdropEnvironment() const
{
    return m_scene.backdropEnvironment();
}

QPointF FaceContainerView::shownDrift() const
{
    return m_scene.shownDrift();
}

QPointF FaceContainerView::rowOffset() const
{
    return m_scene.rowOffset();
}

bool FaceContainerView::isAnimating() const
{
    return m_scene.isAnimating();
}

FaceControls::State FaceContainerView::controlsState() const
{
    return m_scene.controlsState();
}

QPointF FaceContainerView::pull() const
{
    return m_row.pull();
}

void FaceContainerView::retarget(std::optional<AnimationCurve> curve)
{
    m_row.retarget({m_store.index(), int(m_store.faces().size()), offersLooks()},
                   m_scene.pageSize(),
                   m_motion(),
                   curve);
    changed();
}

void FaceContainerView::syncPages()
{
    m_pages.sync(m_store.faces(), m_store.index());
    // Faces that follow a live model stop following once they leave the
    // screen; only the current face is asked again later.
    for (const auto &[face, item] : m_pages.pages())
        item->nextRedraw(m_scene.pageEnvironment(face));
}

void FaceContainerView::onStoreChanged()
{
    syncPages();
    m_owl.setFace(m_store.currentFace());
    const bool moved = m_store.index() != m_row.place().index;
    retarget(moved ? std::optional(FaceRow::Spring) : std::nullopt);
}

bool FaceContainerView::apply(const SwipeDetector::Step &step)
{
    return step.kind == SwipeDetector::Step::Kind::Face ? m_store.move(step.by)
                                                        : m_store.cycleStyle(step.by);
}

void FaceContainerView::feedback()
{
    if (!m_foley)
        return;
    if (m_foley->allows(FoleySound::swipe, m_scene.environment().theme.isNight))
        m_foley->preview(FoleySound::swipe);
    m_foley->haptic();
}

void FaceContainerView::swiped(std::optional<SwipeDetector::Step> step, const QPointF &lean)
{
    // The row tracks the fingers, and settles back with the spring.
    if (m_row.setLean(lean))
        retarget(lean.isNull() ? std::optional(FaceRow::Spring) : std::nullopt);
    if (step && apply(*step))
        feedback();
}

void FaceContainerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    m_row.cancelPress();
    if (m_controls.press(at, QRectF(rect()), [this] { return m_scene.controlsState(); }))
        return;
    m_row.press(at, m_motion());
}

void FaceContainerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_row.move(event->position(), m_motion()))
        retarget(std::nullopt);
}

void FaceContainerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (m_controls.holdsPress()) {
        if (const auto action = m_controls.release(at, QRectF(rect()), [this] {
                return m_scene.controlsState();
            }))
            ControlsOverlay::perform(m_store, *action);
        return;
    }
    const std::optional<FaceRow::Release> release = m_row.release(at,
                                                                  m_motion(),
                                                                  m_scene.pageSize());
    if (!release)
        return;
    if (release->tap) {
        // The face's own buttons come before the tap of the display.
        if (tapCurrentFace(at))
            changed();
        else
            emit tapped();
        return;
    }
    // The drag springs back whatever happens; a step springs to the new page.
    const bool done = release->step && apply(*release->step);
    retarget(FaceRow::Spring);
    if (done)
        feedback();
}

void FaceContainerView::paintEvent(QPaintEvent *event)
{
    ++m_partsRevision;
    QPainter painter(this);
    m_paint.paintRegion(painter, event->region(), m_onlyCornerMoves);
    m_scene.forgetFrameMoment();
}

bool FaceContainerView::putCornerFrame(const QRect &corner)
{
    if (!m_owl.putFrame(*this, corner, m_plan.owl(), m_paint))
        return false;
    m_scene.forgetFrameMoment();
    return true;
}

void FaceContainerView::paint(QPainter &painter, const QRectF &bounds) const
{
    m_paint.paint(painter, bounds);
}

void FaceContainerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    changed();
}

void FaceContainerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_swipes->start(window()->windowHandle());
    repaintWhole();
    schedule();
}

void FaceContainerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_swipes->stop();
    ++m_partsRevision;
    m_row.setLean(QPointF());
    m_timer->stop();
    m_plan.forgetShown();
    m_faceLayer.clear();
    syncBackdrop();
}

void FaceContainerView::tick()
{
    repaintTurn();
    schedule();
}

void FaceContainerView::ownFrame()
{
    m_scene.forgetFrameMoment();
    const QRect corner = m_scene.cornerRect();
    QRegion owl(corner);
    // Moved to the other corner: the old one shows what lies under it.
    if (m_plan.owl() && m_plan.owl()->rect != corner)
        owl += m_plan.owl()->rect;
    ++m_partsRevision;
    // The owl's frames stand in for the boundary timer: the clock still
    // turns while the owl moves.
    if (m_plan.turned(m_clock.now())) {
        repaintTurn(owl);
    } else if (owl != QRegion(corner) || !putCornerFrame(corner)) {
        // A frame of the owl alone is painted now rather than posted, which
        // saves the event loop a turn per frame.
        repaint(owl);
    }
}

void FaceContainerView::repaintTurn(const QRegion &owl)
{
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime> shown = m_plan.shownAt();
    std::optional<QRegion> region = shown ? m_regions.turnRegion(*shown, now) : std::nullopt;
    if (!region) {
        repaintWhole();
        return;
    }
    // The picture is painted no earlier than asked: at worst a stalled
    // event loop paints the region a second late, and the next tick, no
    // longer one second on, repaints the whole.
    m_plan.setShownAt(now);
    // The cached square under the owl is stale where the turn reaches it.
    m_owl.put().forgetUnder(*region);
    // A turn clear of the owl's square leaves the owl's frame to go on the
    // window alone, and only when its picture changed: joined in one
    // rectangle, the two would repaint all that lies between the dial and
    // the corner.
    const QRect corner = m_scene.cornerRect();
    const bool apart = !corner.isEmpty() && owl == QRegion(corner) && !region->intersects(corner)
                       && (!m_regions.cornerDue(corner, now) || putCornerFrame(corner));
    m_regions.addCorner(*region, now);
    if (!apart)
        *region += owl;
    // Painted at the clock's moment, as the turn was worked out for it.
    m_scene.forgetFrameMoment();
    ++m_partsRevision;
    // One rectangle: each is a request of its own, and the pixels between
    // cost less.
    update(RepaintPlan::merged(*region, rect()));
}

void FaceContainerView::repaintFrame()
{
    const QDateTime now = m_clock.now();
    const std::optional<QDateTime> shown = m_plan.shownAt();
    std::optional<QRegion> region;
    if (shown && shown->isValid() && now.isValid() && !m_scrolledSince)
        region = m_regions.pageRegion(*shown, now, now, true);
    if (!region) {
        repaintWhole();
        return;
    }
    m_plan.setShownAt(now);
    // The cached square under the owl is stale only where the face itself
    // changed, not where the owl's own frame is due.
    m_owl.put().forgetUnder(*region);
    const bool faceStill = region->isEmpty();
    m_regions.addCorner(*region, now);
    // Nothing changed: no paint comes, and no moment may wait for one.
    if (region->isEmpty())
        return;
    // The owl's frame alone goes on the window as its own frames do.
    if (faceStill && m_owl.isSet() && *region == QRegion(m_scene.cornerRect())
        && putCornerFrame(m_scene.cornerRect()))
        return;
    m_scene.setFrameMoment(now);
    ++m_partsRevision;
    update(*region);
}

void FaceContainerView::repaintWhole()
{
    m_scrolledSince = false;
    m_plan.setShownAt(m_clock.now());
    m_drift->setShown(m_drift->at(m_motion()));
    m_scene.forgetFrameMoment();
    m_owl.put().forgetUnder();
    m_faceLayer.invalidate();
    // Whatever changed may change the owl too: it is drawn for the present.
    m_plan.forgetOwl();
    ++m_partsRevision;
    update();
}

std::optional<QRegion> FaceContainerView::tickRegion(const QDateTime &shown,
                                                     const QDateTime &now) const
{
    return m_regions.tickRegion(shown, now);
}

std::optional<QRegion> FaceContainerView::frameRegion(const QDateTime &shown,
                                                      const QDateTime &now) const
{
    return m_regions.frameRegion(shown, now);
}

std::optional<QRegion> FaceContainerView::pageChangeRegion(Face face) const
{
    return m_regions.pageChangeRegion(face);
}

void FaceContainerView::pageChanged(Face face)
{
    const std::optional<QRegion> region = m_regions.pageChangeRegion(face);
    if (!region) {
        changed();
        return;
    }
    // The cached square under the owl is stale where the change reaches it.
    m_owl.put().forgetUnder(*region);
    // A card may say something new without a pixel to show for it.
    ++m_partsRevision;
    if (!region->isEmpty()) {
        m_scene.forgetFrameMoment();
        update(*region);
    }
    schedule();
}

void FaceContainerView::changed()
{
    repaintWhole();
    schedule();
}

void FaceContainerView::schedule()
{
    syncBackdrop();
    if (!isVisible()) {
        m_timer->stop();
        m_drift->stop();
        return;
    }
    const MotionTime now = m_motion();
    m_row.settle(now);
    m_controls.settle(now);
    if (!m_drift->isScheduled())
        m_drift->schedule(true);

    const bool rowMoves = m_scene.isAnimating();
    FrameSchedule frames(rowMoves);
    const qreal ratio = devicePixelRatioF();
    if (!rowMoves) {
        // Only the face on screen is seen while nothing moves.
        const Face current = m_store.currentFace();
        if (const FaceView *item = page(current)) {
            const Environment env = m_scene.pageEnvironment(current);
            frames.add(item->nextRedraw(env), [&] {
                return item->frameHold(m_scene.pictureRect(QRectF(rect())), ratio, env);
            });
        }
        if (const PainterItem *backdrop = m_backdrop.item()) {
            const Environment env = m_scene.backdropEnvironment();
            frames.add(backdrop->nextRedraw(env), [&] {
                return backdrop->frameHold(m_scene.pictureRect(QRectF(rect())), ratio, env);
            });
        }
    }
    // The faces' layer serves only frames over a backdrop that moves.
    if (!m_faceLayer.isNull() && (rowMoves || !m_scene.backdropMovesByFrame()))
        m_faceLayer.clear();
    m_plan.setSteady(frames.next());
    m_onlyCornerMoves = false;
    if (m_owl.isSet()) {
        const QDateTime now = m_clock.now();
        const Environment env = m_scene.environment().at(now);
        frames.addOwl(
            m_owl.mascot()->nextRedraw(env),
            [&] { return m_owl.mascot()->frameHold(QRectF(rect()), ratio, env); },
            now);
        m_onlyCornerMoves = frames.onlyOwlMoves();
    }
    m_timer->schedule(frames.next(), screen(), frames.wait());
}

bool FaceContainerView::tapCurrentFace(const QPointF &at, bool reader)
{
    const Face current = m_store.currentFace();
    FaceView *view = page(current);
    if (!view)
        return false;
    const QRectF pageRect = m_scene.currentPageRect();
    Environment env = m_scene.pageEnvironment(current);
    env.controlsVisible = env.controlsVisible || reader;
    return pageRect.contains(at) && view->tap(at, pageRect, env);
}

std::vector<AccessiblePart> FaceContainerView::accessibleParts() const
{
    DisplayReading reading;
    const Face current = m_store.currentFace();
    if (const FaceView *view = page(current))
        reading.addFace(view, m_scene.currentPageRect(), m_scene.pageEnvironment(current));
    if (m_owl.isSet()) {
        const QString owl = m_owl.mascot()->accessibleName(m_scene.environment().at(m_clock.now()));
        if (!owl.isEmpty())
            reading.addOwl(owl,
                           MascotCorner::owlRect(QRectF(rect()).translated(m_scene.shownDrift()),
                                                 m_owl.mascot()->place(),
                                                 layoutDirection()));
    }
    // The controls stay with a reader while hidden: an idle display that a
    // pointer's move would close never shows them.
    std::vector<AccessiblePart> controls = ControlsOverlay::accessibleParts(QRectF(rect()),
                                                                            m_scene.controlsState());
    for (AccessiblePart &control : controls)
        control.hidden = !m_controls.isVisible();
    reading.addControls(std::move(controls));
    return reading.take();
}

bool FaceContainerView::press(const QPointF &at)
{
    if (const auto control = FaceControls::hit(at, QRectF(rect()), m_scene.controlsState())) {
        if (!FaceControls::isEnabled(*control, m_scene.controlsState()))
            return false;
        ControlsOverlay::perform(m_store, *control);
        return true;
    }
    if (!tapCurrentFace(at, true))
        return false;
    changed();
    return true;
}
