/*
 * Checks how a list of frame delays becomes running end times in hundredths of a second, and how a
 * time is then looked up in them. Lookup wraps around the last end time, so the animation loops in
 * both directions.
 */
#include "Core/Owl/OwlFrameTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(OwlFrameTiming, frameLengthsAddUpInHundredths)
{
    struct Case
    {
        const char *name;
        QList<std::optional<double>> delays;
        QList<int> ends;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each length is rounded to hundredths and kept between 1 and 65535, and a missing one counts
    // as 5. So 0.0, 0.004 and none last 1, 1 and 5, which add up to 1, 2, 7.
    const Case cases[] = {
        {"zero, a sliver and none", {0.0, 0.004, std::nullopt}, {1, 2, 7}},
        {"plain delays", {0.1, 0.1, 0.2}, {10, 20, 40}},
        {"a half rounds away from zero", {0.025}, {3}},
        {"negative is at least one", {-0.5}, {1}},
        {"not a number is missing", {nan}, {5}},
        {"absurd delays stop at the field's largest", {1e12, 0.01}, {65535, 65536}},
        {"no frames", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwlFrameTiming(c.delays).ends(), c.ends);
    }
}

TEST(OwlFrameTiming, frameAtTimeLoops)
{
    const OwlFrameTiming timing({0.0, 0.004, std::nullopt}); // ends [1, 2, 7]
    struct Case
    {
        const char *name;
        double seconds;
        int frame;
    };
    // The loop is 7 hundredths long: 700.015 s is hundredth 70001, which leaves 1 and so frame 1,
    // while -0.01 s wraps to hundredth 6 in frame 2.
    const Case cases[] = {
        {"start", 0, 0},
        {"second hundredth", 0.01, 1},
        {"inside the last frame", 0.069, 2},
        {"the loop's end wraps to the start", 0.07, 0},
        {"many loops later", 700.015, 1},
        {"before the start counts back from the end", -0.01, 2},
        {"seconds since 2001", 8.5e8 + 0.065, 2},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timing.frameAt(c.seconds), c.frame);
    }
}

TEST(OwlFrameTiming, withoutAnimationFrameIsAlwaysZero)
{
    const OwlFrameTiming still;
    EXPECT_FALSE(still.isAnimated());
    EXPECT_EQ(still.frameAt(0), 0);
    EXPECT_EQ(still.frameAt(12.34), 0);
}
