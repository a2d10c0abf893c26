/*
 * Checks where the owl's square lies on a view and when a frame of the owl may go straight onto
 * the window. The square is worked out from the mascot's own place plus a margin, in both layout
 * directions. The second test needs no mascot, since the answer there comes from the put callback
 * and the rectangles it is given.
 */
#include "UI/Display/OwlCorner.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Owl/MascotCorner.h"

#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The members are built in this order: the directory before the settings that use its path, and
// the store and settings before the owl whose mascot refers to them. They go in reverse, so the
// mascot goes first.
struct OwlRig
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    OwlCorner owl;

    // Hands over a new mascot together with the face and the motion setting, so both reach it even
    // when it comes after they were chosen.
    void add(Face face = Face::DigitalClock, bool reduceMotion = false)
    {
        owl.set(std::make_unique<MascotCorner>(jobs,
                                               defaults,
                                               [](Face, const std::optional<QString> &) {
                                                   return false;
                                               }),
                face,
                reduceMotion);
    }
};

} // namespace

TEST(OwlCorner, theOwlsSquareFollowsTheDriftWithRoomAroundIt)
{
    OwlRig rig;
    const QRectF bounds(0, 0, 800, 600);
    EXPECT_TRUE(rig.owl.rectIn(bounds, Qt::LeftToRight).isEmpty()) << "no owl, no square";
    EXPECT_FALSE(rig.owl.isShown());

    rig.add(Face::AnalogClock, true);
    ASSERT_TRUE(rig.owl.isSet());
    EXPECT_EQ(rig.owl.mascot()->face(), Face::AnalogClock);
    EXPECT_TRUE(rig.owl.mascot()->reduceMotion()) << "a late owl learns less motion too";
    rig.owl.setFace(Face::DigitalClock);
    EXPECT_EQ(rig.owl.mascot()->face(), Face::DigitalClock);

    const MascotPlace place = rig.owl.mascot()->place();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The owl's place may fall between pixels. It is rounded outward to whole ones first and
        // then given 12 on each side, so an owl 100 wide has a square 124 wide.
        const QRect owl = MascotCorner::owlRect(bounds, place, direction).toAlignedRect();
        const QRect square = rig.owl.rectIn(bounds, direction);
        EXPECT_EQ(square, owl.adjusted(-12, -12, 12, 12));
        // A shift by whole pixels leaves the rounding as it was, so the square moves by exactly
        // the same amount.
        EXPECT_EQ(rig.owl.rectIn(bounds.translated(3, -2), direction), square.translated(3, -2));
    }
}

TEST(OwlCorner, aFrameGoesOnTheWindowAloneOnlyWhereTheOwlWasLastDrawnInsideTheView)
{
    OwlRig rig;
    QWindow window;
    const QRect widget(0, 0, 800, 600);
    const QRect corner(700, 500, 60, 60);
    const RepaintPlan::OwlShown drawn{{}, {}, corner};
    // Window, place and bounds are all in order here, so the lack of a put callback alone makes
    // the answer no.
    EXPECT_FALSE(rig.owl.canPutFrame(&window, corner, drawn, widget)) << "no put";
    rig.owl.put().setPut([](QWindow &, const QImage &, const QPoint &) { return true; });

    struct Case
    {
        const char *name;
        bool window;
        std::optional<RepaintPlan::OwlShown> drawn;
        QRect corner;
        bool puts;
    };
    // Each refusal breaks one condition and keeps the others. One pixel of movement is enough. In
    // the last case the corner is where the owl was drawn, but it starts at 750 and is 60 wide, so
    // it ends at 810, past the view's 800.
    const Case cases[] = {
        {"where it was drawn", true, drawn, corner, true},
        {"no window", false, drawn, corner, false},
        {"never drawn", true, std::nullopt, corner, false},
        {"moved since", true, drawn, corner.translated(1, 0), false},
        {"past the view's edge",
         true,
         RepaintPlan::OwlShown{{}, {}, corner.translated(50, 0)},
         corner.translated(50, 0),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rig.owl.canPutFrame(c.window ? &window : nullptr, c.corner, c.drawn, widget),
                  c.puts);
    }
}
