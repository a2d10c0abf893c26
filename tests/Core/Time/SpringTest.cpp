/*
 * Samples spring curves running from 0 to 1 and checks their peak and settling time. For a damping
 * z below 1 the expected peak is exp(-z·π/√(1-z²)) beyond the target: 0.7 gives about 0.046, 0.3
 * about 0.372. From 1 upwards the curve must approach the target without passing it.
 */
#include "Core/Time/Spring.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Spring, overshootFollowsTheDampingAndSettles)
{
    struct Case
    {
        const char *name;
        Spring spring;
        double overshoot; // beyond the target, as a fraction of the travel
    };
    const Case cases[] = {
        {"pill press", {0.25, 0.7}, std::exp(-0.7 * M_PI / std::sqrt(1 - 0.49))},
        {"owl's mood", {0.6, 0.7}, std::exp(-0.7 * M_PI / std::sqrt(1 - 0.49))},
        {"bouncy", {0.5, 0.3}, std::exp(-0.3 * M_PI / std::sqrt(1 - 0.09))},
        {"critically damped never overshoots", {0.4, 1.0}, 0},
        {"over-damped is treated as critical", {0.4, 1.5}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spring.progress(0), 0);
        EXPECT_EQ(c.spring.progress(-1), 0);
        double highest = 0;
        for (double t = 0; t < 3; t += 0.0005)
            highest = std::max(highest, c.spring.progress(t));
        EXPECT_NEAR(highest - 1, c.overshoot, 1e-4);

        const double settled = c.spring.settlingSeconds();
        for (double t = settled; t < settled + 2; t += 0.01)
            EXPECT_NEAR(c.spring.progress(t), 1, 1e-3);
        // Not long after: it was still outside the band a moment earlier.
        double lastOutside = 0;
        for (double t = 0; t < settled; t += 0.001)
            if (std::abs(c.spring.progress(t) - 1) > 1e-3)
                lastOutside = t;
        // Keeps the settling time from being merely long enough: if it is 1 s, the curve must
        // still be outside the band after 0.7 s.
        EXPECT_GT(lastOutside, settled * 0.7);
    }
}
