/*
 * Checks the timing and wording rules of the lyric stage on plain numbers: where the song is, when
 * to wake for animation, which note or spoken label applies, which accent colour comes out, and
 * how long to hold frames. Moments and paint times are passed in as values, so no test waits on a
 * real clock. The position and label tests build their player readings through one helper. Tests
 * share no mutable state and can run in any order.
 */
#include "Faces/Lyrics/LyricStageTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace LyricStage;

// Times are in seconds. The duration is optional so that a case can pass std::nullopt for a player
// that reports none; left out, the song lasts 200.
NowPlayingInfo reading(bool playing, double elapsed, double at, std::optional<double> duration = 200)
{
    NowPlayingInfo info;
    info.title = QStringLiteral("Song");
    info.artist = QStringLiteral("Singer");
    info.playing = playing;
    info.elapsed = elapsed;
    info.elapsedAt = at;
    info.duration = duration;
    return info;
}

// While playing, the time is elapsed + (now - at) - delay, held between 0 and the duration: 10 + 2
// - 0.5 gives 11.5, and 199 + 10 stops at 200. A missing or zero duration yields no position at
// all.
TEST(LyricStageTiming, theLyricTimeRunsWhilePlayingAndHonoursTheDelay)
{
    struct Case
    {
        const char *name;
        NowPlayingInfo info;
        double now;
        double delay;
        std::optional<double> expected;
    } cases[] = {
        {"playing runs on", reading(true, 10, 1000), 1002, 0, 12},
        {"a delay makes lyrics later", reading(true, 10, 1000), 1002, 0.5, 11.5},
        {"paused ignores the delay", reading(false, 10, 1000), 1002, 0.5, 10},
        {"past the end is the end", reading(true, 199, 1000), 1010, 0, 200},
        {"before the start is the start", reading(true, 0, 1000), 990, 0, 0},
        {"no duration", reading(true, 10, 1000, std::nullopt), 1002, 0, std::nullopt},
        {"zero duration", reading(true, 10, 1000, 0), 1002, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Position> at = position(c.info, c.now, c.delay);
        // Must be an ASSERT: it leaves the test on a mismatch, so the dereference of the expected
        // value below never meets an empty optional.
        ASSERT_EQ(at.has_value(), c.expected.has_value());
        if (at) {
            EXPECT_DOUBLE_EQ(at->time, *c.expected);
        }
    }
}

TEST(LyricStageTiming, theScheduleWakesOnlyForSpansStillToCome)
{
    const double now = 5000;
    const Position at{20, 100};
    // Song second s falls at now + s - 20, so the span from 30 to 31 wakes at now + 10 and now +
    // 11. The span from 95 to 120 begins at now + 75 and is cut at second 100, which is now + 80.
    const AnimationSchedule schedule
        = AnimationSchedule::spans({{5, 10}, {18, 22}, {30, 31}, {95, 120}}, at, now);
    // Over: nothing. In progress: its end only. Past the song: cut at its end.
    EXPECT_EQ(schedule.wakes, (QList<double>{now, now + 2, now + 10, now + 11, now + 75, now + 80}));
    EXPECT_EQ(schedule.intervals.size(), 3);
    EXPECT_TRUE(schedule.isMoving(now));
    // A span's end is exclusive: at the very moment it ends, nothing moves.
    EXPECT_FALSE(schedule.isMoving(now + 2));
    EXPECT_TRUE(schedule.isMoving(now + 10.5));
    EXPECT_FALSE(schedule.isMoving(now + 80));

    // Without a position no span can be placed in time, so the single wake is now, even for a span
    // covering the whole song.
    const AnimationSchedule still = AnimationSchedule::spans({{0, 1000}}, std::nullopt, now);
    EXPECT_EQ(still.wakes, QList<double>{now});
    EXPECT_FALSE(still.isMoving(now));
}

TEST(LyricStageTiming, notesAndTheSpokenLabel)
{
    const NowPlayingInfo playing = reading(true, 0, 0);
    NowPlayingInfo noPosition = playing;
    // Clearing the duration is enough to leave this reading without a position.
    noPosition.duration.reset();
    using Kind = LyricsModel::Kind;
    EXPECT_EQ(note({Kind::Loading, {}}, playing), std::nullopt);
    EXPECT_EQ(note({Kind::Missing, {}}, playing), QString("No timed lyrics for this song"));
    EXPECT_EQ(note({Kind::Instrumental, {}}, playing), QString("Instrumental"));
    EXPECT_EQ(note({Kind::Unreachable, {}}, playing), QString("Lyrics can't load right now"));
    EXPECT_EQ(note({Kind::Found, {}}, playing), std::nullopt);
    EXPECT_EQ(note({Kind::Found, {}}, noPosition),
              QString("This player doesn't say where in the song it is"));

    Lyrics lyrics;
    lyrics.lines.append({10, 12, {{"Hello ", 10, 11}, {"there ", 11, 12}}, true});
    const Score score(lyrics);
    // The label is the line being sung, without its last word's trailing space; at 0, before any
    // line, it falls back to title and artist.
    EXPECT_EQ(spoken(&score, 11, playing), QString("Hello there"));
    EXPECT_EQ(spoken(&score, 0, playing), QString("Song, Singer"));
    NowPlayingInfo noArtist = playing;
    noArtist.artist.clear();
    // With no score, no time and no artist, the title stands alone, with no comma after it.
    EXPECT_EQ(spoken(nullptr, std::nullopt, noArtist), QString("Song"));
}

TEST(LyricStageTiming, theAlbumAccentIsTheLivelyColourAtFullBrightness)
{
    EXPECT_EQ(lively(std::nullopt), std::nullopt);
    EXPECT_EQ(lively(QList<RGB>{}), std::nullopt);
    // Grey loses to the colourful entries. Those two are equally vivid, and the earlier wins; its
    // peak of 0.4 is scaled to 1, so every channel is multiplied by 2.5.
    EXPECT_EQ(lively(QList<RGB>{{0.2, 0.2, 0.2}, {0.4, 0.1, 0.2}, {0.1, 0.4, 0.2}}),
              (RGB{1, 0.25, 0.5}));
    // Black has no peak to scale by and comes back unchanged.
    EXPECT_EQ(lively(QList<RGB>{{0, 0, 0}}), (RGB{0, 0, 0}));
}

TEST(LyricStageTiming, overrunningFramesDropToThirtyAndComeBackWhenTheyFit)
{
    using ms = std::chrono::milliseconds;
    using us = std::chrono::microseconds;
    struct Case
    {
        const char *name;
        std::vector<us> painted;
        ms wanted; // the look's own hold
        ms expected;
    };
    const us fast{9'000};
    const us slow{19'000};
    const us snug{14'000}; // fits the budget, but without room to spare
    // Takes the head by value, so the shared dropped sequence stays intact and calls can be nested
    // to build longer histories.
    const auto repeat = [](std::vector<us> head, us each, int n) {
        head.insert(head.end(), n, each);
        return head;
    };
    // Three slow frames in a row already cause the drop, so cases starting with these begin at the
    // slower rate.
    const std::vector<us> dropped{slow, slow, slow};
    const Case cases[] = {
        {"fast frames keep every frame", repeat({}, fast, 20), ms(0), ms(0)},
        {"one hitch is not a drop", {fast, us(60'000), fast, fast, us(40'000), fast}, ms(0), ms(0)},
        {"two of four over is not a drop", {slow, fast, slow, fast, slow, fast}, ms(0), ms(0)},
        {"just at the budget still fits", repeat({}, us(16'667), 8), ms(0), ms(0)},
        {"three of four over drop to 30", {slow, fast, slow, slow}, ms(0), ms(33)},
        {"stardust's 60 drops to 30 too", dropped, ms(16), ms(33)},
        {"the still rate is never made faster", {}, ms(33), ms(33)},
        {"a longer hold is kept", dropped, ms(50), ms(50)},
        {"seven comfortable frames are not enough", repeat(dropped, fast, 7), ms(0), ms(33)},
        {"eight comfortable frames come back", repeat(dropped, fast, 8), ms(0), ms(0)},
        {"frames that only just fit stay at 30", repeat(dropped, snug, 30), ms(0), ms(33)},
        {"a slow frame restarts the count",
         repeat(repeat(repeat(dropped, fast, 7), slow, 1), fast, 7),
         ms(0),
         ms(33)},
        {"back again, one slow frame does not drop at once",
         repeat(repeat(dropped, fast, 8), slow, 2),
         ms(0),
         ms(0)},
        {"and drops again once it keeps overrunning",
         repeat(repeat(dropped, fast, 8), slow, 3),
         ms(0),
         ms(33)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pace for each case, since the result depends on the frames recorded before.
        FramePace pace;
        for (const us took : c.painted)
            pace.record(took);
        // Once dropped, the hold is the longer of the look's own and 33 ms: 16 becomes 33, while
        // 50 stays 50. Otherwise the look's own hold passes through.
        EXPECT_EQ(pace.hold(c.wanted), c.expected);
    }
}

} // namespace
