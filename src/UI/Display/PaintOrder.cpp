#include "UI/Display/PaintOrder.h"

#include "Faces/Builder/FaceView.h"
#include "Faces/Owl/MascotCorner.h"
#include "UI/Display/BackdropSlot.h"
#include "UI/Display/DisplayScene.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/FaceLayer.h"
#include "UI/Display/FacePages.h"
#include "UI/Display/OwlCorner.h"
#include "UI/Display/RepaintPlan.h"
#include "UI/Display/RepaintRegions.h"

#include <QPainter>

PaintOrder::PaintOrder(const DisplayScene &scene,
                       const FacePages &pages,
                       const BackdropSlot &backdrop,
                       OwlCorner &owl,
                       const RepaintRegions &regions,
                       RepaintPlan &plan,
                       FaceLayer &faceLayer)
    : m_scene(scene)
    , m_pages(pages)
    , m_backdrop(backdrop)
    , m_owl(owl)
    , m_regions(regions)
    , m_plan(plan)
    , m_faceLayer(faceLayer)
{}

void PaintOrder::paint(QPainter &painter, const QRectF &bounds) const
{
    paintLayers(painter, bounds);
    drawCorner(painter, bounds, nullptr);
}

void PaintOrder::paintRegion(QPainter &painter, const QRegion &painted, bool onlyCornerMoves)
{
    const QRect widget = m_scene.bounds();
    const QRectF bounds(widget);
    OwlPut &put = m_owl.put();
    const std::optional<RepaintPlan::OwlShown> &owl = m_plan.owl();
    // The window's square no longer shows the last frame put there.
    if (put.isShown() && owl && painted.intersects(owl->rect))
        put.hide();
    // Where the owl sits reads the settings: asked only while the owl moves
    // alone or beside a face that moves by the frame. Whatever changed under
    // the owl dropped the copy of what lies there.
    const bool ownFrames = onlyCornerMoves
                           || (m_owl.isSet() && m_plan.steady() == Redraw::NextFrame);
    const QRect corner = ownFrames ? m_scene.cornerRect() : QRect();
    // A frame of the owl alone, or a tick or frame with the owl's frame in it.
    if (ownFrames && !corner.isEmpty() && painted.intersects(corner)
        && !(QRegion(widget) - painted).isEmpty()) {
        paintLayersIn(painter, painted - corner);
        put.paintUnder(painter, corner, m_scene.ratio(), [this, &bounds](QPainter &under) {
            paintLayers(under, bounds);
        });
        // The timer brought the owl's own frame.
        drawCorner(painter, bounds, nullptr, true);
        put.caughtUp();
        return;
    }
    // Faces see a part repainted in the painter's clip.
    const bool whole = painted == QRegion(widget);
    if (whole)
        paintLayers(painter, bounds);
    else
        paintLayersIn(painter, painted);
    if (!whole)
        painter.setClipRegion(painted);
    drawCorner(painter, bounds, whole ? nullptr : &painted);
    if (put.isAhead() && owl && (QRegion(owl->rect) - painted).isEmpty())
        put.caughtUp();
}

void PaintOrder::paintLayers(QPainter &painter, const QRectF &bounds) const
{
    painter.save();
    const QRectF picture = m_scene.pictureRect(bounds);
    // Under a face that fills the window itself, the palette's fill and the
    // backdrop are never seen: painting them would only double every frame.
    if (!currentPageFills(picture, bounds)) {
        painter.save();
        // Where the face lays back what lay under it, nothing need be painted.
        bool hidden = false;
        const QRegion kept = keptByCurrentPage(painter, picture);
        if (!kept.isEmpty() && painter.hasClipping()) {
            const QRegion rest = painter.clipRegion()
                                 - painter.deviceTransform().inverted().map(kept);
            hidden = rest.isEmpty();
            painter.setClipRegion(rest);
        }
        if (!hidden) {
            const Environment backdropEnv = m_scene.backdropEnvironment();
            // A full-screen fill costs as much as the backdrop's own copy.
            if (!m_backdrop.isOpaque(backdropEnv))
                painter.fillRect(bounds, m_scene.environment().theme.background.toColor());
            painter.setClipRect(bounds, Qt::IntersectClip);
            m_backdrop.draw(painter, picture, backdropEnv);
        }
        painter.restore();
        painter.setClipRect(bounds, Qt::IntersectClip);
    } else {
        painter.setClipRect(bounds, Qt::IntersectClip);
    }
    drawPages(painter, picture, bounds);
    painter.restore();
    // Hidden controls skip working out their state, which asks the face for its ink.
    if (const qreal opacity = m_scene.controlsOpacity(); opacity > 0) {
        painter.save();
        FaceControls::paint(painter, bounds, m_scene.controlsState(), opacity);
        painter.restore();
    }
}

void PaintOrder::paintLayersIn(QPainter &painter, const QRegion &region) const
{
    if (region.isEmpty())
        return;
    const QRectF bounds(m_scene.bounds());
    const bool apart = region.rectCount() > 1 && m_backdrop.view()
                       && m_scene.backdropMovesByFrame();
    if (!apart) {
        painter.save();
        painter.setClipRegion(region);
        paintLayers(painter, bounds);
        painter.restore();
        return;
    }
    // Qt blends what is drawn through a clip of many rectangles on helper
    // threads, whose wakes cost more than the drawing: the backdrop writes
    // its rectangles itself, and the faces are laid over each one.
    if (const FaceLayer *layer = faceLayer()) {
        const auto backdrop = [this, &bounds](QPainter &onto) {
            m_backdrop.draw(onto, m_scene.pictureRect(bounds), m_scene.backdropEnvironment());
        };
        if (layer->composite(painter, region, backdrop))
            return;
    }
    for (const QRect &part : region) {
        painter.save();
        painter.setClipRect(part);
        paintLayers(painter, bounds);
        painter.restore();
    }
}

void PaintOrder::drawCorner(QPainter &painter,
                            const QRectF &bounds,
                            const QRegion *painted,
                            bool due) const
{
    if (!m_owl.isSet())
        return;
    const QRect corner = m_scene.cornerRectIn(bounds);
    if (painted && !painted->intersects(corner))
        return;
    MascotCorner &owl = *m_owl.mascot();
    if (!owl.isShown()) {
        m_plan.forgetOwl();
        return;
    }
    const QDateTime now = m_scene.paintMoment();
    // Part of the corner shows the owl as the rest of it still does.
    const bool wholeCorner = !painted || (QRegion(corner) - *painted).isEmpty();
    const std::optional<RepaintPlan::OwlShown> &shown = m_plan.owl();
    const bool advance = !shown || (wholeCorner && (due || m_regions.cornerDue(corner, now)));
    const QRectF space = bounds.translated(m_scene.shownDrift());
    const Environment env = m_scene.environment().at(advance ? now : shown->moment);
    painter.save();
    owl.paint(painter, space, env);
    painter.restore();
    if (advance)
        m_plan.setOwl({now, owl.nextChange(space, m_scene.ratio(), env), corner});
}

const FaceLayer *PaintOrder::faceLayer() const
{
    const QRect widget = m_scene.bounds();
    const QRectF bounds(widget);
    const QRectF picture = m_scene.pictureRect(bounds);
    // Controls and neighbours in view are drawn with the faces.
    if (m_scene.controlsOpacity() > 0 || m_scene.isPulled() || m_scene.isAnimating()
        || !m_backdrop.isOpaque(m_scene.backdropEnvironment()) || currentPageFills(picture, bounds))
        return nullptr;
    m_faceLayer.bring(widget.size(), m_scene.ratio(), [&](QPainter &painter) {
        drawPages(painter, picture, bounds);
    });
    return &m_faceLayer;
}

QRegion PaintOrder::keptByCurrentPage(const QPainter &painter, const QRectF &picture) const
{
    if (m_scene.isPulled() || m_scene.isAnimating())
        return {};
    const Face current = m_scene.currentFace();
    const FaceView *view = m_scene.page(current);
    if (!view)
        return {};
    return view->keptRegion(painter,
                            m_scene.pageRectIn(picture, m_scene.position(current)),
                            m_scene.pageEnvironmentAt(current, m_scene.paintMoment()));
}

bool PaintOrder::currentPageFills(const QRectF &picture, const QRectF &bounds) const
{
    // While the user pulls, or the page does not reach every edge, the
    // neighbours or the backdrop show beside it.
    if (m_scene.isPulled())
        return false;
    const Face current = m_scene.currentFace();
    const FaceView *view = m_scene.page(current);
    if (!view || !view->isOpaque(m_scene.pageEnvironmentAt(current, m_scene.paintMoment())))
        return false;
    return m_scene.pageRectIn(picture, m_scene.position(current)).contains(bounds);
}

void PaintOrder::drawPages(QPainter &painter, const QRectF &picture, const QRectF &bounds) const
{
    const QPointF offset = m_scene.rowOffset();
    const QRectF clip = painter.clipBoundingRect();
    const QRect visible = (clip.isEmpty() ? bounds : clip.intersected(bounds)).toAlignedRect();
    for (const auto &[face, item] : m_pages.pages()) {
        const qsizetype position = m_scene.position(face);
        const QRectF pageRect(picture.topLeft() + offset + QPointF(picture.width() * position, 0),
                              picture.size());
        // A neighbour that only touches the edge, or overlaps it by a
        // rounding error, shows no pixel.
        const QRectF shown = pageRect.intersected(QRectF(visible));
        if (shown.width() < 0.5 || shown.height() < 0.5)
            continue;
        painter.save();
        painter.setClipRect(pageRect, Qt::IntersectClip);
        // A frame's region was worked out for a moment: paint that moment.
        item->paint(painter, pageRect, m_scene.pageEnvironmentAt(face, m_scene.paintMoment()));
        painter.restore();
    }
}
