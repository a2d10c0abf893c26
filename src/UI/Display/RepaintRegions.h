#pragma once

#include "Core/Faces/Face.h"

#include <QDateTime>
#include <QRect>
#include <QRegion>

#include <optional>

class BackdropSlot;
class DisplayScene;
struct Environment;
class FaceLayer;
class OwlCorner;
class RepaintPlan;
class QRectF;

// What each repaint of the display reaches, worked out from the face on
// screen, the backdrop behind it and the owl over it: a tick, a frame or a
// change a page reports. None stands for the whole view.
class RepaintRegions final
{
public:
    // None of these is owned; all outlive the regions.
    RepaintRegions(const DisplayScene &scene,
                   const BackdropSlot &backdrop,
                   const OwlCorner &owl,
                   RepaintPlan &plan,
                   FaceLayer &faceLayer);

    // What a tick at `now` repaints when the picture shows `shown`: the
    // parts of the face that turn and the owl's corner in one rectangle.
    std::optional<QRegion> tickRegion(const QDateTime &shown, const QDateTime &now) const;
    // What a frame at `now` repaints when the picture shows `shown`: the
    // part of the face that its frame changes, and the owl's corner.
    std::optional<QRegion> frameRegion(const QDateTime &shown, const QDateTime &now) const;
    // What a change a page reports repaints, asked while the page reports
    // it: the cards of a board that changed, and the owl over them.
    std::optional<QRegion> pageChangeRegion(Face face) const;

    // The part of the faces that a tick at `now` repaints, the owl aside.
    std::optional<QRegion> turnRegion(const QDateTime &shown, const QDateTime &now) const;
    // The current face's dirty part at `asked` for a turn or a frame, or
    // none when anything else moves between `shown` and `now`.
    std::optional<QRegion> pageRegion(const QDateTime &shown,
                                      const QDateTime &now,
                                      const QDateTime &asked,
                                      bool frame) const;

    // Whether the owl in `corner` looks different at `now` from when it was
    // last drawn.
    bool cornerDue(const QRect &corner, const QDateTime &now) const;
    // Adds the owl's corner to a repaint at `now` when its frame is due or
    // the repaint reaches under it: the owl is drawn over what changed.
    void addCorner(QRegion &region, const QDateTime &now) const;

private:
    // A frame over a backdrop that moves by the frame: what the face and
    // the backdrop change, or none to paint the whole.
    std::optional<QRegion> backdropFrameRegion(const QDateTime &shown,
                                               const QDateTime &now,
                                               const QRectF &picture,
                                               const Environment &backdropEnv) const;

    const DisplayScene &m_scene;
    const BackdropSlot &m_backdrop;
    const OwlCorner &m_owl;
    RepaintPlan &m_plan;
    FaceLayer &m_faceLayer;
};
