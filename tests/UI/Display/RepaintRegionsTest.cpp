/*
 * Checks which region of a display is repainted when the time turns, and when the owl's corner is
 * added to it. The regions are read from a built scene, the backdrop and the plan, so a test sets
 * these up first and then asks. An empty optional from pageRegion means that no part is enough and
 * the whole page has to be painted.
 */
#include "UI/Display/RepaintRegions.h"

#include "UI/Display/PacedItem.h"
#include "UI/Display/SceneRig.h"

#include <QTimeZone>

#include <gtest/gtest.h>

TEST(RepaintRegions, aTurnRepaintsTheFacesPartOnlyWhileTheBackdropBehindItStaysTheSame)
{
    struct Case
    {
        const char *name;
        QString face;
        // Without a value no backdrop is set at all, which is a different case from one that never
        // redraws.
        std::optional<Redraw> backdrop;
        QTime shown;
        bool part;
    };
    // Each turn comes 700 ms after the picture shown.
    const QTime second(10, 15, 7, 400);
    // Goes from 10:15:59.4 to 10:16:00.1, so the minute turns together with the second.
    const QTime minute(10, 15, 59, 400);
    const Case cases[] = {
        {"the seconds, no backdrop", "digitalClock", std::nullopt, second, true},
        {"the seconds over a still backdrop", "digitalClock", Redraw::Never, second, true},
        {"the seconds within the backdrop's minute",
         "digitalClock",
         Redraw::NextMinute,
         second,
         true},
        {"the seconds over a backdrop by the second",
         "digitalClock",
         Redraw::NextSecond,
         second,
         false},
        {"the seconds over a backdrop by the frame",
         "digitalClock",
         Redraw::NextFrame,
         second,
         false},
        {"the minute over a still backdrop", "worldClocks", Redraw::Never, minute, true},
        {"the minute the backdrop turns too", "worldClocks", Redraw::NextMinute, minute, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SceneRig rig({"digitalClock", "worldClocks"}, c.face);
        // Gives the digital clock a part that turns by the second.
        rig.defaults.setBool("clockSeconds", true);
        if (c.backdrop)
            rig.backdrop.set(std::make_unique<PacedItem>(*c.backdrop));
        RepaintRegions regions(rig.scene, rig.backdrop, rig.owl, rig.plan, rig.faceLayer);
        const QDateTime shown(QDate(2024, 3, 1), c.shown, QTimeZone("Europe/London"));
        const QDateTime now = shown.addMSecs(700);
        rig.clock.set(now);
        const std::optional<QRegion> region = regions.pageRegion(shown, now, shown, false);
        // An ASSERT leaves the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(region.has_value(), c.part);
        if (region) {
            EXPECT_FALSE(region->isEmpty());
            EXPECT_LT(region->boundingRect().width(), rig.view.width()) << "a part, not the page";
        }
    }
}

TEST(RepaintRegions, theOwlIsDrawnOverAPageChangeOnlyWhereTheChangeReachesIt)
{
    SceneRig rig({"digitalClock"}, "digitalClock");
    rig.addOwl();
    RepaintRegions regions(rig.scene, rig.backdrop, rig.owl, rig.plan, rig.faceLayer);
    const QRect corner = rig.scene.cornerRect();
    // Drawn just now and next due in a minute, so time alone gives no reason to add the corner.
    rig.plan.setOwl({rig.clock.now(), rig.clock.now().addSecs(60), corner});

    QRegion away(QRect(0, 0, 40, 40));
    regions.addCorner(away, rig.clock.now());
    EXPECT_EQ(away, QRegion(QRect(0, 0, 40, 40))) << "the owl is not due and nothing reaches it";

    // Leaves out a rim of 10 pixels, so the corner can be contained below only if all of it was
    // added.
    QRegion under(corner.adjusted(10, 10, -10, -10));
    regions.addCorner(under, rig.clock.now());
    EXPECT_TRUE(under.contains(corner)) << "drawn again over what changed under it";

    rig.plan.forgetOwl();
    // Starts empty, so whatever it holds afterwards was added because the owl was due.
    QRegion first;
    regions.addCorner(first, rig.clock.now());
    EXPECT_TRUE(first.contains(corner)) << "an owl never drawn is due";
}
