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
            const int frames = int(std::lround(hold / MascotPace::FrameSeconds));
            ASSERT_GE(frames, 1);
            // Nothing visible changes in the frames it looks at and skips...
            const int step = c.zzz ? MascotPace::zzzFrames(c.pixels) : 1;
            for (int k = step; k < frames; k += step)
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

// The z's rise evenly: a corner owl samples them every other frame, each
// step within a pixel and an eighth of their fade-in, while a bigger owl,
// whose z's cross more pixels, keeps every frame.
TEST(MascotPace, sleepingOwlSamplesItsZsAsOftenAsTheyMoveAPixel)
{
    struct Case
    {
        double pixels;
        int frames;
    };
    for (const Case c : {Case{60, 2}, Case{140, 2}, Case{280, 1}, Case{650, 1}}) {
        SCOPED_TRACE(c.pixels);
        const int step = MascotPace::zzzFrames(c.pixels);
        EXPECT_EQ(step, c.frames);
        // Skipping frames keeps each step small; every frame is as small as steps get.
        for (double t = 100; step > 1 && t < 100 + SleepingZ::RiseSeconds; t += 0.05) {
            const auto from = SleepingZ::at(t);
            const auto to = SleepingZ::at(t + step * MascotPace::FrameSeconds);
            for (std::size_t i = 0; i < from.size(); ++i) {
                if (to[i].phase < from[i].phase)
                    continue; // rose away and starts again, unseen
                const QPointF moved = (to[i].offsetFraction - from[i].offsetFraction) * c.pixels;
                EXPECT_LE(std::hypot(moved.x(), moved.y()), MascotPace::LetterPixels);
                EXPECT_LE(std::abs(to[i].opacity - from[i].opacity), MascotPace::ZzzFadeStep);
            }
        }
    }
    // So the sleeping corner owl of a 1080p display draws at most 15 frames
    // a second, where it drew one for nearly every frame its three z's gave.
    const int drawn = framesDrawn(MascotMood::Sleeping, true, 140, 2 * SleepingZ::RiseSeconds);
    EXPECT_LE(drawn / (2 * SleepingZ::RiseSeconds), 15.5);
    EXPECT_GT(drawn / (2 * SleepingZ::RiseSeconds), 10);
}
