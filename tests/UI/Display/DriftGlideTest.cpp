/*
 * Checks when a drift glide sets its timer: while it is visible and short of its target. Time is a
 * local variable the glide reads through a captured reference, so the test moves it on by the
 * interval the timer asks for and waits for nothing.
 */
#include "UI/Display/DriftGlide.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DriftGlide, stepsComeOnlyWhenTheGlideReachesAnotherWholePoint)
{
    MotionTime now{};
    DriftGlide glide([&] { return now; });
    auto *step = glide.findChild<QTimer *>();
    ASSERT_TRUE(step);

    glide.schedule(true);
    EXPECT_FALSE(glide.isScheduled()) << "at rest where it is shown";

    ASSERT_TRUE(glide.setTarget({4, -2}));
    EXPECT_FALSE(glide.setTarget({4, -2})) << "unchanged";
    glide.schedule(false);
    EXPECT_FALSE(glide.isScheduled()) << "hidden";

    // The ease starts slowly: the first whole point comes a while in.
    glide.schedule(true);
    ASSERT_TRUE(glide.isScheduled());
    const auto wait = std::chrono::milliseconds(step->interval());
    EXPECT_GT(wait, 0ms);
    EXPECT_EQ(glide.at(now + wait - 10ms), QPoint(0, 0));
    EXPECT_NE(glide.at(now + wait), QPoint(0, 0));

    // Shown at each step until the glide rests at its target.
    int steps = 0;
    // The bound of 100 turns a glide that does not come to rest into a failed check instead of an
    // endless loop.
    while (glide.isScheduled() && steps < 100) {
        now += std::chrono::milliseconds(step->interval());
        glide.setShown(glide.at(now));
        glide.schedule(true);
        ++steps;
    }
    EXPECT_EQ(glide.shown(), QPoint(4, -2));
    EXPECT_GE(steps, 4) << "whole points, one at a time";
    // Four points across and two up make six steps when none fall together, and four when both
    // upward ones coincide with sideways ones.
    EXPECT_LE(steps, 6);
    EXPECT_FALSE(glide.isScheduled());
}
