/*
 * Checks the easing curves by exact values at their ends, then by mirror sums and inequalities in
 * between, so the formula may change as long as the shape holds. Fractions run from 0 to 1, and
 * easeInOut is also asked outside that range, where it has to hold its end values.
 */
#include "Faces/Kit/Easing.h"

#include <gtest/gtest.h>

TEST(Easing, easeInOutIsSymmetricAndBounded)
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
        {"after the end", 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Easing::easeInOut(c.fraction), c.expected, 1e-6);
    }
    EXPECT_NEAR(Easing::easeInOut(0.3) + Easing::easeInOut(0.7), 1, 1e-6);
    // Slow at the ends, fast in the middle.
    EXPECT_LT(Easing::easeInOut(0.1), 0.05);
    // A straight line would gain 0.2 from 0.4 to 0.6, so more than 0.25 shows a steeper middle.
    EXPECT_GT(Easing::easeInOut(0.6) - Easing::easeInOut(0.4), 0.25);
}

TEST(Easing, easeInStartsSlowAndEaseOutEndsSlow)
{
    struct Case
    {
        const char *name;
        double (*curve)(double);
        double fraction;
        double expected;
    };
    const Case cases[] = {
        {"ease-in starts at 0", Easing::easeIn, 0, 0},
        {"ease-in ends at 1", Easing::easeIn, 1, 1},
        {"ease-out starts at 0", Easing::easeOut, 0, 0},
        {"ease-out ends at 1", Easing::easeOut, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(c.fraction), c.expected, 1e-6);
    }
    // Mirror images of each other.
    EXPECT_NEAR(Easing::easeIn(0.3) + Easing::easeOut(0.7), 1, 1e-6);
    EXPECT_LT(Easing::easeIn(0.5), 0.5);
    EXPECT_GT(Easing::easeOut(0.5), 0.5);
}
