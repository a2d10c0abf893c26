#include "Core/Owl/MascotPace.h"

#include "Core/Owl/SleepingZ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Frames drawn over `span` seconds when each drawn frame waits as long as the pace says.
int framesDrawn(std::optional<MascotMood> mood, bool zzz, double pixels, double span)
{
    int drawn = 0;
    for (double t = 1000; t < 1000 + span; t += MascotPace::untilChange(mood, zzz, t, pixels))
        ++drawn;
    return drawn;
}

} // namespace

TEST(MascotPace, skipsOnlyFramesThatLookTheSame)
{
    struct Case
    {
        const char *name;
        std::optional<MascotMood> mood;
        bool zzz;
        double pixels;
    };
    const Case cases[] = {
        {"idle corner owl", MascotMood::Idle, false, 140},
        {"working corner owl", MascotMood::Working, false, 140},
        {"needs-you owl at 4K", MascotMood::NeedsYou, false, 280},
        {"sleeping owl with its z's", MascotMood::Sleeping, true, 140},
        {"stretching buddy owl", MascotMood::Stretching, false, 650},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (double t = 500; t < 510; t += 0.37) {
            const double hold = MascotPace::untilChange(c.mood, c.zzz, t, c.pixels);
            ASSERT_GE(hold, MascotPace::FrameSeconds - 1e-9);
            // Nothing visible changes in the samples it looks at and skips...
            const double step = c.zzz ? MascotPace::zzzStep(c.pixels) : MascotPace::FrameSeconds;
            for (int k = 1; k * step < hold - 1e-9; ++k)
                ASSERT_TRUE(MascotPace::looksAlike(c.mood, c.zzz, t, t + k * step, c.pixels))
                    << "at " << t << ", sample " << k;
            // ...and the frame it waits for does change, unless it waited the longest.
            if (hold < 1.0) {
                EXPECT_FALSE(MascotPace::looksAlike(c.mood, c.zzz, t, t + hold, c.pixels))
                    << "at " << t;
            }
        }
    }
}

TEST(MascotPace, aCalmOwlCostsAFewFramesASecond)
{
    // Over a whole breath the idle corner owl of a 1080p display needs a fraction of 30 frames a second.
    const double breath = 3.4;
    const int idle = framesDrawn(MascotMood::Idle, false, 140, breath);
    EXPECT_GT(idle, 5);
    EXPECT_LT(idle / breath, 10);
    // A bigger owl moves more pixels, so it needs more frames, but never more than 30 a second.
    const int big = framesDrawn(MascotMood::Idle, false, 1000, breath);
    EXPECT_GT(big, idle);
    EXPECT_LE(big / breath, 30.5);
    // The working owl bobs twice a second and keeps most of its frames.
    EXPECT_GT(framesDrawn(MascotMood::Working, false, 140, 2) / 2.0, 10);
}

TEST(MascotPace, aStillOwlWaitsTheWholeLimit)
{
    EXPECT_DOUBLE_EQ(MascotPace::untilChange(std::nullopt, false, 42, 140, 1.0),
                     30 * MascotPace::FrameSeconds);
    // Still, but with its z's rising: they still move it.
    EXPECT_LT(MascotPace::untilChange(std::nullopt, true, 42, 140, 1.0), 0.5);
    // A tiny owl never moves a pixel.
    EXPECT_DOUBLE_EQ(MascotPace::untilChange(MascotMood::Idle, false, 42, 1, 1.0),
                     30 * MascotPace::FrameSeconds);
}

// The z's rise evenly: a corner owl samples them about ten times a second,
// each step moving them a little over a pixel and fading them a fifth at
// most, while a big owl, whose z's cross more pixels, keeps every frame.
TEST(MascotPace, sleepingOwlSamplesItsZsAsOftenAsTheyMoveAPixel)
{
    struct Case
    {
        double pixels;
        double fewestFrames; // a second
        double mostFrames;
    };
    for (const Case c :
         {Case{60, 9, 9.5}, Case{140, 9.5, 10}, Case{280, 19, 20}, Case{1000, 30, 30}}) {
        SCOPED_TRACE(c.pixels);
        const double step = MascotPace::zzzStep(c.pixels);
        EXPECT_GE(1 / step, c.fewestFrames - 1e-6);
        EXPECT_LE(1 / step, c.mostFrames + 1e-6);
        for (double t = 100; t < 100 + SleepingZ::RiseSeconds; t += 0.05) {
            const auto from = SleepingZ::at(t);
            const auto to = SleepingZ::at(t + step);
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (to[i].phase < from[i].phase)
                    continue; // rose away and starts again, unseen
                const QPointF moved = (to[i].offsetFraction - from[i].offsetFraction) * c.pixels;
                if (step > MascotPace::FrameSeconds) {
                    EXPECT_LE(std::hypot(moved.x(), moved.y()), MascotPace::ZzzStepPixels + 1e-9);
                }
                EXPECT_LE(std::abs(to[i].opacity - from[i].opacity), MascotPace::ZzzFadeStep + 1e-9);
            }
        }
    }
    // So the sleeping corner owl of a 1080p display draws about ten frames a
    // second, where it drew one for nearly every frame its three z's gave.
    const double span = 2 * SleepingZ::RiseSeconds;
    const int drawn = framesDrawn(MascotMood::Sleeping, true, 140, span);
    EXPECT_LE(drawn / span, 10.5);
    EXPECT_GT(drawn / span, 8);
}
