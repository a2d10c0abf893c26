/*
 * Checks where a scene places its pages around the view and what environment it hands to each of
 * them. Both tests drive a SceneRig: they change the environment, the drift or the view's
 * visibility, then read rectangles back. The owl's square is found in the view's points but handed
 * out in the page's points, so the two differ by the picture's top left corner.
 */
#include "UI/Display/DisplayScene.h"

#include "UI/Display/SceneRig.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DisplayScene, onlyThePageOnScreenIsCurrentAndEveryPageKeepsTheOwlsSquareClear)
{
    SceneRig rig;
    struct Case
    {
        const char *name;
        bool seen;
        Face face;
        bool current;
    };
    const Case cases[] = {
        {"the face on screen", true, Face::DigitalClock, true},
        {"a neighbour", true, Face::AnalogClock, false},
        {"the face on screen of a display not seen", false, Face::DigitalClock, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        env.isCurrentFace = c.seen;
        rig.scene.setEnvironment(env);
        const Environment page = rig.scene.pageEnvironment(c.face);
        EXPECT_EQ(page.isCurrentFace, c.current);
        EXPECT_EQ(page.now, rig.clock.now());
        EXPECT_TRUE(page.keepClear.isNull()) << "no owl to keep clear";
    }

    rig.addOwl();
    ASSERT_TRUE(rig.owl.isShown());
    const QRectF picture = rig.scene.pictureRect(QRectF(rig.view.rect()));
    // The picture starts at (-8, -8) with no drift, so a square at (900, 500) in the view lies at
    // (908, 508) in the page.
    const QRectF owl = QRectF(rig.scene.cornerRect()).translated(-picture.topLeft());
    EXPECT_FALSE(owl.isEmpty());
    for (Face face : {Face::Away, Face::DigitalClock, Face::AnalogClock})
        EXPECT_EQ(rig.scene.pageEnvironment(face).keepClear, owl) << "in the page's own points";
}

TEST(DisplayScene, thePictureStandsWhereTheDriftWasLastDrawnWhileSeen)
{
    SceneRig rig;
    const QRectF bounds(rig.view.rect());
    EXPECT_EQ(rig.scene.pageSize(), QSizeF(1000, 600)) << "the overscan on every side";
    EXPECT_EQ(rig.scene.currentPageRect(), QRectF(-8, -8, 1000, 600));
    // Page 1 is on screen, so page 2 starts one page width further right: -8 + 1000 = 992.
    EXPECT_EQ(rig.scene.pageRectIn(QRectF(-8, -8, 1000, 600), 2), QRectF(992, -8, 1000, 600))
        << "the page after the one on screen";

    rig.drift.setTarget({3, -2});
    rig.advance(3s);
    // Off screen nothing was drawn yet: the next picture stands where the glide is.
    EXPECT_EQ(rig.scene.shownDrift(), QPointF(3, -2));
    // The drift is added to the overscan: -8 + 3 = -5 across and -8 - 2 = -10 down.
    EXPECT_EQ(rig.scene.pictureRect(bounds), QRectF(-5, -10, 1000, 600));

    rig.view.show();
    EXPECT_EQ(rig.scene.shownDrift(), QPointF()) << "on screen, where it was drawn";
    rig.drift.setShown({1, -1});
    EXPECT_EQ(rig.scene.currentPageRect(), QRectF(-7, -9, 1000, 600));
    rig.view.hide();
}
