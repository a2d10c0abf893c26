/*
 * Checks when painting the corner moves the owl on to a new moment and when it repeats the one
 * already shown. The plan remembers the moment, the time the picture is next due and the
 * rectangle, and the test reads the outcome there instead of looking at pixels.
 */
#include "UI/Display/PaintOrder.h"

#include "UI/Display/RepaintRegions.h"
#include "UI/Display/SceneRig.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(PaintOrder, theOwlMovesOnOnlyWhenItsWholeCornerIsPaintedAndItsPictureIsDue)
{
    SceneRig rig({"digitalClock"}, "digitalClock");
    rig.addOwl();
    RepaintRegions regions(rig.scene, rig.backdrop, rig.owl, rig.plan, rig.faceLayer);
    PaintOrder order(rig.scene, rig.pages, rig.backdrop, rig.owl, regions, rig.plan, rig.faceLayer);
    const QRectF bounds(rig.view.rect());
    const QRect corner = rig.scene.cornerRect();
    const QDateTime drawn = rig.clock.now();
    // Paints onto a fresh image. A null region stands for a paint without a limit, and `due` says
    // whether the owl's frame has come.
    const auto paint = [&](const QRegion *painted, bool due = false) {
        QImage image(rig.view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        order.drawCorner(painter, bounds, painted, due);
    };

    paint(nullptr);
    ASSERT_TRUE(rig.plan.owl());
    EXPECT_EQ(rig.plan.owl()->moment, drawn) << "an owl never drawn is drawn for now";
    EXPECT_EQ(rig.plan.owl()->rect, corner);

    struct Case
    {
        const char *name;
        QRegion painted;
        bool due;
        bool movesOn;
    };
    // Takes half the width off the right edge, which leaves the left half.
    const QRegion half(corner.adjusted(0, 0, -corner.width() / 2, 0));
    const Case cases[] = {
        {"half the corner, the frame come", half, true, false},
        {"the whole corner, the frame come", QRegion(corner), true, true},
        {"the whole corner, nothing due", QRegion(corner), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the plan back for each case, as drawn at `drawn` and next due a minute later. The
        // clock then stands one second on, so the picture is not due by time and a new moment in
        // the plan can only come from the paint.
        rig.plan.setOwl({drawn, drawn.addSecs(60), corner});
        rig.clock.set(drawn.addSecs(1));
        paint(&c.painted, c.due);
        EXPECT_EQ(rig.plan.owl()->moment, c.movesOn ? rig.clock.now() : drawn);
    }

    // The corner's square is drawn only when the paint reaches it.
    rig.plan.forgetOwl();
    // Lies in the top left, away from the owl's corner, so the emptied plan has to stay empty.
    const QRegion elsewhere(QRect(0, 0, 40, 40));
    paint(&elsewhere);
    EXPECT_FALSE(rig.plan.owl());
}
