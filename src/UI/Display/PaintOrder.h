#pragma once

#include <QRect>
#include <QRectF>
#include <QRegion>

class BackdropSlot;
class DisplayScene;
class FaceLayer;
class FacePages;
class OwlCorner;
class QPainter;
class RepaintPlan;
class RepaintRegions;

// How the display paints: the palette's fill and the backdrop unless the
// face on screen covers them or lays back what lay under it, the pages in
// view, the controls, and the owl over everything.
class PaintOrder final
{
public:
    // None of these is owned; all outlive the order.
    PaintOrder(const DisplayScene &scene,
               const FacePages &pages,
               const BackdropSlot &backdrop,
               OwlCorner &owl,
               const RepaintRegions &regions,
               RepaintPlan &plan,
               FaceLayer &faceLayer);

    void paint(QPainter &painter, const QRectF &bounds) const;
    // A paint event of the view within `painted`; `onlyCornerMoves` while
    // the owl's frames alone move the picture.
    void paintRegion(QPainter &painter, const QRegion &painted, bool onlyCornerMoves);
    // Everything but the owl.
    void paintLayers(QPainter &painter, const QRectF &bounds) const;
    // The layers within `region`, as a paint of part of the view.
    void paintLayersIn(QPainter &painter, const QRegion &region) const;
    // The owl, when `painted` (none: all of bounds) reaches its corner. It
    // moves on to the present only when its frame is due and its whole
    // corner is painted, or when `due` says its frame came.
    void drawCorner(QPainter &painter,
                    const QRectF &bounds,
                    const QRegion *painted,
                    bool due = false) const;

private:
    // The faces' layer brought up to date, or null where it cannot stand in
    // for drawing them.
    const FaceLayer *faceLayer() const;
    // Whether the face on screen paints the whole of bounds itself, opaque,
    // so nothing under it needs painting.
    bool currentPageFills(const QRectF &picture, const QRectF &bounds) const;
    // The device pixels the face on screen lays back itself in a paint with
    // the painter, so nothing under it need be painted there.
    QRegion keptByCurrentPage(const QPainter &painter, const QRectF &picture) const;
    // Pages that reach into `bounds` only: the neighbours stay unpainted.
    void drawPages(QPainter &painter, const QRectF &picture, const QRectF &bounds) const;

    const DisplayScene &m_scene;
    const FacePages &m_pages;
    const BackdropSlot &m_backdrop;
    OwlCorner &m_owl;
    const RepaintRegions &m_regions;
    RepaintPlan &m_plan;
    FaceLayer &m_faceLayer;
};
