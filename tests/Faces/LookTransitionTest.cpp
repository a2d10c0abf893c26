/*
 * Pins the timing curves behind a change of look, and the state they give the incoming and
 * outgoing looks. The spring and the ease are sampled directly first; at() is then asked for the
 * combined state at a given time and step. The tests share nothing, so they can run in any order.
 */
#include "Faces/LookTransition.h"

#include <gtest/gtest.h>

TEST(LookTransition, springRestsAfterItsDurationAndOvershootsOnTheWay)
{
    EXPECT_EQ(LookTransition::springProgress(0), 0);
    const double rest = LookTransition::duration(false);
    EXPECT_GT(rest, 0.5);
    EXPECT_LT(rest, 1.0);
    EXPECT_NEAR(LookTransition::springProgress(rest), 1, 1e-3);
    double peak = 0;
    // The samples stop short of the rest time, so a peak above 1 must come from the way there.
    for (double t = 0; t < rest; t += 0.005)
        peak = std::max(peak, LookTransition::springProgress(t));
    // Damping 0.82 overshoots by well under a few percent.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.02);
    EXPECT_TRUE(LookTransition::at(rest, 1, false).finished);
}

TEST(LookTransition, easeInOutIsSymmetricAndBounded)
{
    struct Case
    {
        const char *name;
        double fraction;
        double expected;
    };
    const Case cases[] = {
        {"start", 0, 0},
        {"middle", 0.5, 0.5},
        {"end", 1, 1},
        {"before the start", -1, 0},
        {"slow start", 0.1, 0.0195},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(LookTransition::easeInOut(c.fraction), c.expected, 1e-3);
    }
    // Points equally far from the middle add up to 1: 0.1 gives 0.0195, so 0.9 gives 0.9805.
    EXPECT_NEAR(LookTransition::easeInOut(0.3) + LookTransition::easeInOut(0.7), 1, 1e-6);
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
