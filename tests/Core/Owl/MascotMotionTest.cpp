/*
 * Checks the owl's stretch, tilt and lift as a function of mood and time, and the scaling that
 * follows from the stretch.
 */
#include "Core/Owl/MascotMotion.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MascotMotion, eachMoodMovesItsOwnWay)
{
    // Times picked where each mood's wave peaks, so a wrong period or amplitude shows.
    struct Case
    {
        const char *name;
        std::optional<MascotMood> mood;
        double seconds;
        MascotMotion expected;
    };
    // A sine peaks a quarter period in, so idle, with a period of 3.4 s, is deepest at 0.85 s.
    // Working's stretch changes sign between 0.125 and 0.375 s while its lift is the same at both.
    // Stretching starts at 0.0175, half of the 0.035 it reaches.
    const Case cases[] = {
        {"idle breathes, deepest a quarter period in", MascotMood::Idle, 3.4 / 4, {0.018, 0, 0}},
        {"working bobs twice a second", MascotMood::Working, 0.125, {0.01, 0, 0.008}},
        {"working dips on the way down", MascotMood::Working, 0.375, {-0.01, 0, 0.008}},
        {"needs you wobbles and hops", MascotMood::NeedsYou, 0.7 / 4, {0, 5, 0.01}},
        {"needs you tilts the other way", MascotMood::NeedsYou, 0.7 * 3 / 4, {0, -5, 0.01}},
        {"celebrating hops high", MascotMood::Celebrating, 1.4 / 4, {0, 3, 0.09}},
        {"sleeping sways slowly", MascotMood::Sleeping, 9.0 / 4, {0.022 * std::sin(M_PI), 2, 0}},
        {"stretching reaches full height", MascotMood::Stretching, 3.0 / 4, {0.035, 0, 0}},
        {"stretching starts halfway", MascotMood::Stretching, 0, {0.0175, 0, 0}},
        {"no mood holds still", std::nullopt, 0.3, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MascotMotion motion = MascotMotion::at(c.mood, c.seconds);
        EXPECT_NEAR(motion.stretch, c.expected.stretch, 1e-12);
        EXPECT_NEAR(motion.tiltDegrees, c.expected.tiltDegrees, 1e-12);
        EXPECT_NEAR(motion.lift, c.expected.lift, 1e-12);
    }
}

// The owl narrows by 0.4 of what it gains in height: 0.4 * 0.035 = 0.014.
TEST(MascotMotion, stretchKeepsTheOwlsBulk)
{
    const MascotMotion motion{0.035, 0, 0};
    EXPECT_DOUBLE_EQ(motion.scaleUp(), 1.035);
    EXPECT_DOUBLE_EQ(motion.scaleAcross(), 1 - 0.014);
}
