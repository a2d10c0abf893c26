/*
 * Checks synthesized sounds against reference figures and checks the mixer underneath them with
 * hand-made voices. The first two tests go through FoleySynthesis::samples and compare sizes,
 * peaks and single samples, so a changed recipe, gain or start time shows as a number. The last
 * two call FoleySynthesis::mix directly with voices made of a start time and a function of time,
 * which separates scaling, fading and start positions from the recipes. No state is shared between
 * the tests.
 */
#include "Core/Sound/FoleySynthesis.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float peakOf(const std::vector<float> &samples)
{
    // Starting from 0 makes an empty buffer report a peak of 0, and taking magnitudes lets a
    // negative swing count as much as a positive one.
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

} // namespace

TEST(FoleySynthesis, everySoundFollowsItsRecipe)
{
    struct Sample
    {
        // The last index in each row lies 300 samples before the end, for example 61739 - 300 =
        // 61439, so it is read ahead of the 220-sample fade.
        std::size_t index;
        double value;
    };
    struct Case
    {
        const char *name;
        FoleySound sound;
        std::size_t count;
        double peak;
        std::vector<Sample> samples;
    };
    // Values from an independent double-precision evaluation of the recipes.
    const Case cases[] = {
        {"done: two struck bars",
         FoleySound::done,
         61739,
         0.9,
         {{1, 0.000621566374}, {100, -0.296217501}, {20579, -0.15596512}, {61439, 0.00799084269}}},
        {"needsYou: quiet mixes are never raised",
         FoleySound::needsYou,
         44100,
         0.582408922,
         {{1, 0.000478526432},
          {100, -0.0109060742},
          {14700, -0.0996931419},
          {43800, 0.000600975414}}},
        {"failed: falling thud and seeded noise",
         FoleySound::failed,
         22050,
         0.9,
         {{1, -0.0984676331}, {100, -0.31901145}, {7350, 0.0681462735}, {21750, 0.00210943888}}},
        {"tick: click and seeded noise",
         FoleySound::tick,
         2646,
         0.874789383,
         {{1, -0.191909701}, {100, 0.431093752}, {2346, 7.9946396e-05}}},
        {"swipe: filtered noise",
         FoleySound::swipe,
         9702,
         0.9,
         {{1, -2.0923897e-05}, {100, -0.0146425068}, {3234, -0.244209915}, {9402, -0.015474814}}},
        {"eyeBreak: beating bowl partials",
         FoleySound::eyeBreak,
         220500,
         0.9,
         {{1, 8.66708724e-05},
          {100, 0.00846208446},
          {73500, -0.0362234712},
          {220200, -0.00200934825}}},
        {"clear: two bells",
         FoleySound::clear,
         39690,
         0.9,
         {{1, 0.00247429521}, {100, 0.175443769}, {13230, 0.0590994433}, {39390, 0.00127792754}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> samples = FoleySynthesis::samples(c.sound);
        // Has to stop the test on a mismatch, since the fixed indexes below would otherwise read
        // past the end of a shorter buffer.
        ASSERT_EQ(samples.size(), c.count);
        EXPECT_NEAR(peakOf(samples), c.peak, 1e-6);
        EXPECT_LE(peakOf(samples), 0.9f);
        for (const Sample &s : c.samples) {
            SCOPED_TRACE(s.index);
            EXPECT_NEAR(samples[s.index], s.value, 1e-6);
        }
        // Exact equality of floats is intended: the noise is seeded, so a second run has to give
        // the same bits.
        EXPECT_EQ(samples, FoleySynthesis::samples(c.sound)) << "a second synthesis is identical";
        // The last sample keeps 1/220 of its level, so with a peak of 0.9 it can be at most about
        // 0.0041.
        EXPECT_LE(std::abs(samples.back()), 0.9f / 220 + 1e-7f) << "ends in the fade";
    }
}

TEST(FoleySynthesis, doneStrikesItsSecondBarAtSample4851)
{
    const std::vector<float> samples = FoleySynthesis::samples(FoleySound::done);
    const double rate = FoleySynthesis::sampleRate;
    // Until the second bar the sound is the first bar times one gain.
    const double g = samples[100] / FoleySynthesis::bar(100 / rate, 392);
    // Index 4851 is included because the second bar is at its own time zero there and adds nothing
    // yet. The difference first shows at 4852.
    for (std::size_t i = 1; i <= 4851; ++i)
        ASSERT_NEAR(samples[i], g * FoleySynthesis::bar(i / rate, 392), 2e-7) << i;
    EXPECT_GT(std::abs(samples[4852] - g * FoleySynthesis::bar(4852 / rate, 392)), 1e-4);
}

TEST(FoleySynthesis, mixScalesLoudPeaksDownAndFadesTheEnd)
{
    struct Case
    {
        const char *name;
        double level;
        double expectedLevel;
    };
    const Case cases[] = {
        {"a loud mix is scaled to a peak of 0.9", 2.0, 0.9},
        {"a mix at 0.9 stays", 0.9, 0.9},
        {"a quiet mix is not raised", 0.1, 0.1},
        {"a negative peak counts by magnitude", -1.8, -0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A constant voice makes the gain visible in each sample: level 2.0 comes out as 0.9, and
        // -1.8 is halved to -0.9.
        std::vector<FoleySynthesis::Voice> voices{{0, [&](double) { return c.level; }}};
        const std::vector<float> out = FoleySynthesis::mix(0.1, 44100, voices);
        ASSERT_EQ(out.size(), 4410u);
        EXPECT_FLOAT_EQ(out[0], c.expectedLevel);
        // Index 4189 is the last one before the fade and still has the full level.
        EXPECT_FLOAT_EQ(out[4410 - 221], c.expectedLevel) << "the last 220 samples fade";
        // Counting back from the end, k = 1 is the last sample at 1/220 of the level and k = 220
        // is still at full level, so the ramp does not reach zero.
        for (std::size_t k = 1; k <= 220; ++k)
            ASSERT_FLOAT_EQ(out[4410 - k], c.expectedLevel * double(k) / 220) << k;
    }
}

TEST(FoleySynthesis, laterVoicesStartAtTheirTruncatedIndexWithTimeFromTheirStart)
{
    std::vector<double> seen;
    std::vector<FoleySynthesis::Voice> voices{
        {0, [](double) { return 0.0; }},
        {0.5,
         [&](double t) {
             seen.push_back(t);
             return 0.0;
         }},
    };
    const std::vector<float> out = FoleySynthesis::mix(1.0, 10, voices);
    EXPECT_EQ(out.size(), 10u);
    // Half a second at 10 samples per second starts the voice at index 5, so it is called for
    // indexes 5 to 9 with times 0.0 to 0.4. The size must hold before front() and back() may be
    // used.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen.front(), 0.0, 1e-12);
    EXPECT_NEAR(seen.back(), 0.4, 1e-12);
    EXPECT_TRUE(FoleySynthesis::mix(0, 44100, voices).empty());
}
