/*
 * Checks the curves that shape motion by their properties: where they start and end, how fast they
 * move between, and when a spring comes to rest.
 */
#include "Faces/Easing.h"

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
    // Symmetry about the middle means that two fractions adding up to 1 give values adding up to
    // 1.
    EXPECT_NEAR(Easing::easeInOut(0.3) + Easing::easeInOut(0.7), 1, 1e-6);
    // Slow at the ends, fast in the middle.
    EXPECT_LT(Easing::easeInOut(0.1), 0.05);
    // A straight line would gain 0.2 over this stretch.
    EXPECT_GT(Easing::easeInOut(0.6) - Easing::easeInOut(0.4), 0.25);
}

TEST(Easing, springSettlesWhereItSays)
{
    struct Case
    {
        const char *name;
        double response;
        double damping;
    };
    const Case cases[] = {
        {"look change", 0.5, 0.82},
        {"owl mood", 0.6, 0.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Easing::spring(0, c.response, c.damping), 0);
        const double rest = Easing::springSettlingSeconds(c.response, c.damping);
        // Goes on for two seconds past the stated rest, so a late swing would be caught.
        for (double t = rest; t < rest + 2; t += 0.01)
            ASSERT_NEAR(Easing::spring(t, c.response, c.damping), 1, 1e-3) << t;
        // Less damping overshoots more; both overshoot a little.
        double peak = 0;
        for (double t = 0; t < rest; t += 0.002)
            peak = std::max(peak, Easing::spring(t, c.response, c.damping));
        EXPECT_GT(peak, 1);
        // An ordinary damped spring overshoots by about 4.6% at 0.7 and 1.1% at 0.82, just inside
        // these limits.
        EXPECT_LT(peak, c.damping < 0.75 ? 1.06 : 1.02);
    }
}
