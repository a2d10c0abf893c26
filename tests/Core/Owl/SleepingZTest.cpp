/*
 * Checks the three letters that SleepingZ::at gives for a time in seconds. They share one rise of
 * 3.6 s, a third of it apart, and size, offset and opacity follow from each letter's phase between
 * 0 and 1.
 */
#include "Core/Owl/SleepingZ.h"

#include <gtest/gtest.h>

TEST(SleepingZ, lettersRiseAThirdApart)
{
    struct Case
    {
        const char *name;
        double seconds;
        std::array<double, 3> phases;
    };
    // Phases wrap into the range from 0 to 1: -0.9 / 3.6 is -0.25, which becomes 0.75, and the
    // next letter's 1.083 becomes 0.083.
    const Case cases[] = {
        {"a still owl", 0, {0, 1.0 / 3, 2.0 / 3}},
        {"one second in", 1, {1 / 3.6, 1 / 3.6 + 1.0 / 3, 1 / 3.6 + 2.0 / 3}},
        {"a full rise later is the same", 3.6, {0, 1.0 / 3, 2.0 / 3}},
        {"before the start still counts forward",
         -0.9,
         {0.75, 0.75 + 1.0 / 3 - 1, 0.75 + 2.0 / 3 - 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto letters = SleepingZ::at(c.seconds);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(letters[i].phase, c.phases[i], 1e-12) << i;
    }
}

TEST(SleepingZ, stillOwlsFirstZIsInvisibleAndTheOthersFade)
{
    const auto letters = SleepingZ::at(0);
    EXPECT_EQ(letters[0].opacity, 0);
    EXPECT_DOUBLE_EQ(letters[0].sizeFraction, 0.1);
    EXPECT_EQ(letters[0].offsetFraction, QPointF(0.34, 0.3));

    // Past the fade-in, the opacity falls from 1 at 0.15 to 0 at the top.
    EXPECT_NEAR(letters[1].opacity, 1 - (1.0 / 3 - 0.15) / 0.85, 1e-12);
    EXPECT_NEAR(letters[2].opacity, 1 - (2.0 / 3 - 0.15) / 0.85, 1e-12);
    // Size and offset grow in step with the phase: at 2/3 the size is 0.1 + 0.0467.
    EXPECT_NEAR(letters[2].sizeFraction, 0.1 + 0.07 * 2 / 3, 1e-12);
    EXPECT_NEAR(letters[2].offsetFraction.x(), 0.34 + 0.14 * 2 / 3, 1e-12);
    EXPECT_NEAR(letters[2].offsetFraction.y(), 0.3 + 0.28 * 2 / 3, 1e-12);

    // Halfway through the fade-in.
    EXPECT_NEAR(SleepingZ::at(0.075 * SleepingZ::RiseSeconds)[0].opacity, 0.5, 1e-12);
}
