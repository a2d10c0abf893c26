#include "Faces/Lyrics/LyricStageTiming.h"

#include <gtest/gtest.h>

namespace {

using namespace LyricStage;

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
    const AnimationSchedule schedule
        = AnimationSchedule::spans({{5, 10}, {18, 22}, {30, 31}, {95, 120}}, at, now);
    // Over: nothing. In progress: its end only. Past the song: cut at its end.
    EXPECT_EQ(schedule.wakes, (QList<double>{now, now + 2, now + 10, now + 11, now + 75, now + 80}));
    EXPECT_EQ(schedule.intervals.size(), 3);
    EXPECT_TRUE(schedule.isMoving(now));
    EXPECT_FALSE(schedule.isMoving(now + 2));
    EXPECT_TRUE(schedule.isMoving(now + 10.5));
    EXPECT_FALSE(schedule.isMoving(now + 80));

    const AnimationSchedule still = AnimationSchedule::spans({{0, 1000}}, std::nullopt, now);
    EXPECT_EQ(still.wakes, QList<double>{now});
    EXPECT_FALSE(still.isMoving(now));
}

TEST(LyricStageTiming, notesAndTheSpokenLabel)
{
    const NowPlayingInfo playing = reading(true, 0, 0);
    NowPlayingInfo noPosition = playing;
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
    EXPECT_EQ(spoken(&score, 11, playing), QString("Hello there"));
    EXPECT_EQ(spoken(&score, 0, playing), QString("Song, Singer"));
    NowPlayingInfo noArtist = playing;
    noArtist.artist.clear();
    EXPECT_EQ(spoken(nullptr, std::nullopt, noArtist), QString("Song"));
}

TEST(LyricStageTiming, theAlbumAccentIsTheLivelyColourAtFullBrightness)
{
    EXPECT_EQ(lively(std::nullopt), std::nullopt);
    EXPECT_EQ(lively(QList<RGB>{}), std::nullopt);
    EXPECT_EQ(lively(QList<RGB>{{0.2, 0.2, 0.2}, {0.4, 0.1, 0.2}, {0.1, 0.4, 0.2}}),
              (RGB{1, 0.25, 0.5}));
    EXPECT_EQ(lively(QList<RGB>{{0, 0, 0}}), (RGB{0, 0, 0}));
}

} // namespace
