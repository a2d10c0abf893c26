/*
 * Checks an eased curve on its own and then a value that follows such curves, with every time
 * passed in, so nothing waits on a clock.
 */
#include "UI/Kit/Animated.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Animated, easeInOutRunsSymmetricallyFromStartToEnd)
{
    const AnimationCurve curve = AnimationCurve::easeInOut(2.0);
    EXPECT_EQ(curve.progress(0), 0);
    EXPECT_NEAR(curve.progress(1.0), 0.5, 1e-6);
    EXPECT_NEAR(curve.progress(0.5) + curve.progress(1.5), 1.0, 1e-6);
    EXPECT_LT(curve.progress(0.2), 0.1) << "starts slowly";
    EXPECT_EQ(curve.progress(2.0), 1);
}

TEST(Animated, aNewTargetMidFlightContinuesFromWhereTheValueStands)
{
    const MotionTime t0{};
    Animated<double> value(0.0);
    value.set(1.0, t0, AnimationCurve::easeInOut(2.0));
    EXPECT_NEAR(value.value(t0 + 1s), 0.5, 1e-6);

    // The new curve starts at 0.5 and runs its own 2 s from here, so it ends at 3 s: at 2.5 s the
    // value still moves, at 3 s it no longer does.
    value.set(0.0, t0 + 1s, AnimationCurve::easeInOut(2.0));
    EXPECT_NEAR(value.value(t0 + 1s), 0.5, 1e-6) << "no jump at the turn";
    EXPECT_TRUE(value.isMoving(t0 + 2500ms));
    EXPECT_NEAR(value.value(t0 + 3s), 0.0, 1e-9);
    EXPECT_FALSE(value.isMoving(t0 + 3s));

    value.set(5.0, t0 + 4s);
    EXPECT_EQ(value.value(t0 + 4s), 5.0) << "a change without a curve is immediate";
}
