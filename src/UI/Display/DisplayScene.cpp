/*
 * Works out afresh on each call where the picture, its pages and the owl stand, and what the
 * pages, backdrop and controls are told. The scene itself stores only the environment and an
 * optional frame moment; the rest is read from the parts it refers to, so a result is good only
 * until one of them or a clock moves on. Geometry builds up from the view's bounds through
 * overscan and drift to the row's offset and a page's position.
 */
#include "UI/Display/DisplayScene.h"

#include "Core/Faces/FaceStore.h"
#include "Core/Time/Clock.h"
#include "Faces/Builder/FaceView.h"
#include "UI/Display/BackdropSlot.h"
#include "UI/Display/ControlsOverlay.h"
#include "UI/Display/DriftGlide.h"
#include "UI/Display/FacePages.h"
#include "UI/Display/FaceRow.h"
#include "UI/Display/OwlCorner.h"

#include <QWidget>

DisplayScene::DisplayScene(const QWidget &view,
                           const FaceStore &store,
                           const Clock &clock,
                           const MotionClock &motion,
                           const FacePages &pages,
                           const FaceRow &row,
                           const DriftGlide &drift,
                           const ControlsOverlay &controls,
                           const BackdropSlot &backdrop,
                           const OwlCorner &owl)
    : m_view(view)
    , m_store(store)
    , m_clock(clock)
    , m_motion(motion)
    , m_pages(pages)
    , m_row(row)
    , m_drift(drift)
    , m_controls(controls)
    , m_backdrop(backdrop)
    , m_owl(owl)
{}

bool DisplayScene::setEnvironment(const Environment &env)
{
    if (m_env == env)
        return false;
    m_env = env;
    return true;
}

QDateTime DisplayScene::paintMoment() const
{
    // Not value_or: the clock is read only when no frame moment is set.
    return m_frameMoment ? *m_frameMoment : m_clock.now();
}

QDateTime DisplayScene::now() const
{
    return m_clock.now();
}

QRect DisplayScene::bounds() const
{
    return m_view.rect();
}

qreal DisplayScene::ratio() const
{
    return m_view.devicePixelRatioF();
}

QPointF DisplayScene::shownDrift() const
{
    // While visible this is the point last recorded as drawn, not the glide's present one, so
    // geometry agrees with the pixels on screen even when the glide has gone further.
    return m_view.isVisible() ? QPointF(m_drift.shown()) : QPointF(m_drift.at(m_motion()));
}

QRectF DisplayScene::pictureRect(const QRectF &bounds) const
{
    return bounds.adjusted(-Overscan, -Overscan, Overscan, Overscan).translated(shownDrift());
}

QSizeF DisplayScene::pageSize() const
{
    // Must match the size pictureRect gives for the view's bounds: a 1920 by 1080 view yields 1936
    // by 1096 in both.
    return QSizeF(m_view.size()) + QSizeF(2 * Overscan, 2 * Overscan);
}

QPointF DisplayScene::rowOffset() const
{
    return m_row.offset(pageSize(), m_motion());
}

QRectF DisplayScene::pageRectIn(const QRectF &picture, qsizetype position) const
{
    // Pages lie side by side, one picture width apart: in a picture 1936 wide, position 2 starts
    // 3872 to the right of position 0. A position of -1, which indexOf gives for an unlisted face,
    // lands one page left of the first.
    return QRectF(picture.topLeft() + rowOffset() + QPointF(picture.width() * position, 0),
                  picture.size());
}

QRectF DisplayScene::currentPageRect() const
{
    return pageRectIn(pictureRect(QRectF(bounds())), m_store.faces().indexOf(currentFace()));
}

QRect DisplayScene::cornerRect() const
{
    return cornerRectIn(QRectF(bounds()));
}

QRect DisplayScene::cornerRectIn(const QRectF &bounds) const
{
    return m_owl.rectIn(bounds.translated(shownDrift()), m_view.layoutDirection());
}

bool DisplayScene::isAnimating() const
{
    // One reading serves both checks, so the row and the controls are judged at the same moment.
    const MotionTime now = m_motion();
    return m_row.isMoving(now) || m_controls.isMoving(now);
}

bool DisplayScene::isPulled() const
{
    return m_row.isPulled();
}

Face DisplayScene::currentFace() const
{
    return m_store.currentFace();
}

qsizetype DisplayScene::position(Face face) const
{
    return m_store.faces().indexOf(face);
}

FaceView *DisplayScene::page(Face face) const
{
    return m_pages.page(face);
}

Environment DisplayScene::pageEnvironment(Face face) const
{
    return pageEnvironmentAt(face, m_clock.now());
}

Environment DisplayScene::pageEnvironmentAt(Face face, const QDateTime &live) const
{
    // A copy, so what one page is told does not reach m_env or another page. The area to keep
    // clear is given in the picture's own coordinates: with no drift the picture starts at (-8,
    // -8), so an owl at (100, 50) becomes (108, 58).
    Environment env = m_env;
    env.isCurrentFace = m_env.isCurrentFace && position(face) == m_store.index();
    env.styleStep = m_store.styleStep();
    env.controlsVisible = m_controls.isVisible();
    // The owl sits over the face on screen, in the same place on every page.
    if (m_owl.isShown())
        env.keepClear = QRectF(cornerRect()).translated(-pictureRect(QRectF(bounds())).topLeft());
    return env.at(live);
}

bool DisplayScene::backdropCovered() const
{
    // While the user pulls, the backdrop moves again between the faces.
    if (m_row.isPulled())
        return false;
    const Face current = currentFace();
    const FaceView *view = page(current);
    // Without a built page nothing covers the backdrop, and the answer is false.
    return view && view->reportsCoversBackdrop(pageEnvironment(current));
}

Environment DisplayScene::backdropEnvironment() const
{
    return BackdropSlot::environment(m_env, backdropCovered(), m_clock.now());
}

bool DisplayScene::backdropMovesByFrame() const
{
    // The backdrop's environment is worked out only when a backdrop is set, as it has to ask the
    // current page whether it covers.
    return m_backdrop.isSet() && m_backdrop.movesByFrame(backdropEnvironment());
}

qreal DisplayScene::controlsOpacity() const
{
    return m_controls.opacity(m_motion());
}

FaceControls::State DisplayScene::controlsState() const
{
    const Face current = currentFace();
    const FaceView *view = page(current);
    return ControlsOverlay::state(m_store,
                                  view ? view->ink(pageEnvironment(current)) : std::nullopt,
                                  m_env);
}
