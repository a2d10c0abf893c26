/*
 * Checks the change from one look to another as a plain calculation: at() takes the elapsed time,
 * the direction of the step and the reduced-motion flag, and gives the offset and opacity of both
 * looks, so no animation has to run.
 */
#include "Faces/Builder/LookTransition.h"

#include "Faces/Kit/Easing.h"

#include <gtest/gtest.h>

TEST(LookTransition, springRestsAfterItsDurationAndOvershootsOnTheWay)
{
    const double rest = LookTransition::duration(false);
    EXPECT_GT(rest, 0.5);
    EXPECT_LT(rest, 1.0);
    double peak = 0;
    // The incoming offset goes from 1 to 0, so an overshoot shows as a negative offset: -0.01
    // gives a peak of 1.01.
    for (double t = 0; t < rest; t += 0.005)
        peak = std::max(peak, 1 - LookTransition::at(t, 1, false).incoming.offset);
    // Damping 0.82 overshoots by well under a few percent.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.02);
    EXPECT_TRUE(LookTransition::at(rest, 1, false).finished);
    EXPECT_FALSE(LookTransition::at(rest - 0.01, 1, false).finished);
    EXPECT_DOUBLE_EQ(LookTransition::duration(true), 0.25);
}

TEST(LookTransition, startsWithTheNewLookOneFrameAway)
{
    const LookTransition forward = LookTransition::at(0, 1, false);
    EXPECT_DOUBLE_EQ(forward.incoming.offset, 1);
    EXPECT_DOUBLE_EQ(forward.incoming.opacity, 0);
    EXPECT_DOUBLE_EQ(forward.outgoing.offset, 0);
    EXPECT_DOUBLE_EQ(forward.outgoing.opacity, 1);
    const LookTransition back = LookTransition::at(0, -1, false);
    EXPECT_DOUBLE_EQ(back.incoming.offset, -1);
    // Step 0 counts as forward.
    EXPECT_EQ(LookTransition::at(0.1, 0, false), LookTransition::at(0.1, 1, false));
}

TEST(LookTransition, reducedMotionFadesInPlace)
{
    // 0.125 is half of the 0.25 that duration(true) gives, hence the even split of opacities; the
    // step of -1 must not move either look.
    const LookTransition half = LookTransition::at(0.125, -1, true);
    EXPECT_DOUBLE_EQ(half.incoming.offset, 0);
    EXPECT_DOUBLE_EQ(half.outgoing.offset, 0);
    EXPECT_NEAR(half.incoming.opacity, 0.5, 1e-6);
    EXPECT_NEAR(half.outgoing.opacity, 0.5, 1e-6);
}
