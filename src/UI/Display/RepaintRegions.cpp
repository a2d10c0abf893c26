/*
 * Works out which part of the view a clock turn, a face's frame or a page's changed content needs
 * painted again. Each path first returns none for states a partial repaint cannot cover, then asks
 * the face what it changes, clips that, and adds the owl's square last. Turns and frames share one
 * path, which branches off when the backdrop itself moves by the frame. The methods are const, yet
 * asking for a frame updates the plan's kept shape or marks the face layer stale.
 */
#include "UI/Display/RepaintRegions.h"

#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Regions.h"
#include "Faces/Owl/MascotCorner.h"
#include "UI/Display/BackdropSlot.h"
#include "UI/Display/DisplayScene.h"
#include "UI/Display/FaceLayer.h"
#include "UI/Display/OwlCorner.h"
#include "UI/Display/RepaintPlan.h"

RepaintRegions::RepaintRegions(const DisplayScene &scene,
                               const BackdropSlot &backdrop,
                               const OwlCorner &owl,
                               RepaintPlan &plan,
                               FaceLayer &faceLayer)
    : m_scene(scene)
    , m_backdrop(backdrop)
    , m_owl(owl)
    , m_plan(plan)
    , m_faceLayer(faceLayer)
{}

std::optional<QRegion> RepaintRegions::tickRegion(const QDateTime &shown, const QDateTime &now) const
{
    std::optional<QRegion> region = turnRegion(shown, now);
    if (!region)
        return std::nullopt;
    // The owl goes in before the merge, so its square counts in the choice between one rectangle
    // and several.
    addCorner(*region, now);
    return RepaintPlan::merged(*region, m_scene.bounds());
}

std::optional<QRegion> RepaintRegions::frameRegion(const QDateTime &shown,
                                                   const QDateTime &now) const
{
    if (!shown.isValid() || !now.isValid())
        return std::nullopt;
    // A frame is asked for at the new moment, while a turn is asked for at the shown one.
    std::optional<QRegion> region = pageRegion(shown, now, now, true);
    // An empty region still goes through here, since the owl may be due when the face changes
    // nothing. No merge follows: the plan has already joined the frame's rectangles.
    if (region)
        addCorner(*region, now);
    return region;
}

std::optional<QRegion> RepaintRegions::pageChangeRegion(Face face) const
{
    // Content can be repainted in part only over a picture that is otherwise current. Once the
    // second or minute has turned, other parts of the page are out of date too, and the cards'
    // region would not include them.
    const FaceView *view = m_scene.page(face);
    if (!view || m_scene.isAnimating() || m_scene.isPulled() || !m_plan.shownAt()
        || m_plan.turned(m_scene.now()))
        return std::nullopt;
    // A backdrop moving by the frame would show a seam at the region's edge.
    if (m_scene.backdropMovesByFrame())
        return std::nullopt;
    const QRect widget = m_scene.bounds();
    const QRectF picture = m_scene.pictureRect(QRectF(widget));
    const qsizetype position = m_scene.position(face);
    if (position < 0)
        return std::nullopt;
    const QRectF pageRect = m_scene.pageRectIn(picture, position);
    const std::optional<QRegion> cards = view->changedRegion(pageRect);
    if (!cards)
        return std::nullopt;
    // Rounded out, with a pixel for the drift's fractions.
    QRegion region = Regions::grown(*cards, 1);
    // Growing by a pixel can spill over the page's edge, so the region is cut back to the page and
    // then to the view.
    region &= pageRect.toAlignedRect();
    region &= widget;
    // The owl is drawn over whatever changed under it.
    const QRect corner = m_scene.cornerRect();
    // Only overlap counts here; whether the owl's own picture is due is left to ticks and frames.
    // The whole square is added because the owl moves on to the present only when all of its
    // corner is painted.
    if (m_owl.isShown() && region.intersects(corner))
        region += corner;
    return region;
}

std::optional<QRegion> RepaintRegions::turnRegion(const QDateTime &shown, const QDateTime &now) const
{
    // The turn right after the shown one: a face that changes by the minute
    // says what its next minute changes.
    if (!m_plan.isNextTurn(shown, now))
        return std::nullopt;
    // The shown moment is passed as the one to ask about: going from second 10 to 11, the face
    // tells at 10 what its next turn changes.
    return pageRegion(shown, now, shown, false);
}

std::optional<QRegion> RepaintRegions::pageRegion(const QDateTime &shown,
                                                  const QDateTime &now,
                                                  const QDateTime &asked,
                                                  bool frame) const
{
    // During a slide or a pull a neighbour may be in view as well, and the current face's region
    // says nothing about it.
    if (m_scene.isAnimating() || m_scene.isPulled())
        return std::nullopt;
    const Face current = m_scene.currentFace();
    const FaceView *view = m_scene.page(current);
    if (!view)
        return std::nullopt;
    const QRect widget = m_scene.bounds();
    const QRectF picture = m_scene.pictureRect(QRectF(widget));
    if (const PainterItem *item = m_backdrop.item()) {
        const Environment backdropEnv = m_scene.backdropEnvironment();
        const Redraw backdrop = item->nextRedraw(backdropEnv);
        const bool sameMinute = now.toSecsSinceEpoch() / 60 == shown.toSecsSinceEpoch() / 60;
        // The view is tested here because the branch calls it without a check of its own.
        if (backdrop == Redraw::NextFrame && frame && m_backdrop.view())
            return backdropFrameRegion(shown, now, picture, backdropEnv);
        // The face's region does not cover a backdrop that changes too. One that changes by the
        // minute gets past this within a minute, as from 61 to 62, but not from 119 to 120.
        if (backdrop == Redraw::NextFrame || backdrop == Redraw::NextSecond
            || (backdrop == Redraw::NextMinute && !sameMinute))
            return std::nullopt;
    }
    const QRectF pageRect = m_scene.pageRectIn(picture, m_scene.position(current));
    const Environment env = m_scene.pageEnvironmentAt(current, asked);
    const QRect page = pageRect.toAlignedRect();
    if (frame)
        return m_plan.frameDamage(view->frameDirtyRegion(pageRect, env), page, widget);
    return RepaintPlan::turnDamage(view->dirtyRegion(pageRect, env), page, widget);
}

std::optional<QRegion> RepaintRegions::backdropFrameRegion(const QDateTime &shown,
                                                           const QDateTime &now,
                                                           const QRectF &picture,
                                                           const Environment &backdropEnv) const
{
    // The caller has already found this face's page, so the view is not null here.
    const Face current = m_scene.currentFace();
    const FaceView *view = m_scene.page(current);
    const QRectF pageRect = m_scene.currentPageRect();
    const QRect page = pageRect.toAlignedRect();
    const QRect widget = m_scene.bounds();
    // The face in front changes by its own frame or turn; the backdrop
    // changes where its frame says.
    const Environment env = m_scene.pageEnvironmentAt(current, now);
    // Stays empty when the face has nothing new, and then the backdrop's change alone makes up the
    // frame.
    QRegion face;
    switch (view->nextRedraw(env)) {
    case Redraw::NextFrame:
        face = view->frameDirtyRegion(pageRect, env);
        break;
    case Redraw::NextSecond:
    case Redraw::NextMinute: {
        const qint64 period = view->nextRedraw(env) == Redraw::NextMinute ? 60 : 1;
        const qint64 from = shown.toSecsSinceEpoch() / period;
        const qint64 to = now.toSecsSinceEpoch() / period;
        // Backdrop frames come more often than turns, so the usual case is an equal count and no
        // change to the face. One step on asks the face at the shown moment; by the minute, 119 to
        // 180 goes from 1 to 3, more than one turn can describe, and gives none.
        if (to == from + 1)
            face = view->dirtyRegion(pageRect, m_scene.pageEnvironmentAt(current, shown));
        else if (to != from)
            return std::nullopt;
        break;
    }
    case Redraw::Never:
        break;
    }
    // Rounded out, with a pixel for the drift's fractions.
    const QRegion changed = Regions::grown(face & page, 1) & widget;
    // Only the face's own change makes the layer stale, so this comes before the backdrop's region
    // is joined in; otherwise the faces would be drawn again wherever the backdrop moves.
    m_faceLayer.markStale(changed);
    // A backdrop frame that changes too much is painted whole; the faces
    // stay as they were, and so does their layer.
    return RepaintPlan::backdropFrameDamage(changed,
                                            m_backdrop.view()->frameRegion(picture,
                                                                           m_scene.ratio(),
                                                                           backdropEnv),
                                            page,
                                            widget);
}

bool RepaintRegions::cornerDue(const QRect &corner, const QDateTime &now) const
{
    // The mood is asked only when the square is unchanged and the due time has not come. An owl
    // must be set, since the mascot is used unchecked; addCorner and the painting code both test
    // that first.
    return m_plan.owlDue(corner, now, [&] {
        return m_owl.mascot()->changesMood(m_scene.environment().at(now));
    });
}

void RepaintRegions::addCorner(QRegion &region, const QDateTime &now) const
{
    if (!m_owl.isSet())
        return;
    const bool shows = m_owl.isShown();
    // A hidden owl needs no square of its own: the plan then adds only the one it was last drawn
    // in.
    const QRect corner = shows ? m_scene.cornerRect() : QRect();
    // Passed as a call so that it runs only when the region does not already reach the owl's
    // square.
    m_plan.addOwl(region, corner, shows, [&] { return cornerDue(corner, now); });
}
