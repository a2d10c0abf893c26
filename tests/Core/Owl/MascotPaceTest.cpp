#include "Core/Owl/MascotPace.h"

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
            const int frames = int(std::lround(hold / MascotPace::FrameSeconds));
            ASSERT_GE(frames, 1);
            // Nothing visible changes in the frames it skips...
            for (int k = 1; k < frames; ++k)
                ASSERT_TRUE(MascotPace::looksAlike(c.mood,
                                                   c.zzz,
                                                   t,
                                                   t + k * MascotPace::FrameSeconds,
                                                   c.pixels))
                    << "at " << t << ", frame " << k;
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
