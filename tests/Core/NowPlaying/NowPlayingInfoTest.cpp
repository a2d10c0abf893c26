/*
 * Checks the value type for the shown item, from the text line it is parsed from to the clock text
 * drawn for it. An info stores its position as an anchor: elapsed seconds as measured at
 * elapsedAt. position() runs that anchor on to a given time, and keepingReading() decides whether
 * a new reading takes over the anchor of the previous one. Equality covers the anchor and the
 * artwork bytes, so a moved anchor alone makes two infos differ.
 */
#include "Core/NowPlaying/NowPlayingInfo.h"

#include <gtest/gtest.h>

// "null" parses to a line without info; blanks around it are ignored, but its case matters. An
// object must have "app" and a boolean "playing", whereas artwork and isSong may be absent or
// null. Artwork that is present but not valid base64 fails the whole line.
TEST(NowPlayingLineTest, ReadsTheThreeKindsOfLine)
{
    struct Case
    {
        const char *line;
        bool parses;
        bool unavailable;
        bool hasInfo;
    };
    const Case cases[] = {
        {"null", true, false, false},
        {"  null\t", true, false, false},
        {"Null", false, false, false},
        {"unavailable", true, true, false},
        {R"({"title":"T","artist":"A","album":"","playing":true,"app":"x"})", true, false, true},
        {R"({"title":"T","artist":"A","album":"","playing":true,"app":"x","artwork":null,"isSong":null})",
         true,
         false,
         true},
        {R"({"title":"T","artist":"A","album":"","playing":true})", false, false, false},
        {R"({"title":"T","artist":"A","album":"","playing":"yes","app":"x"})", false, false, false},
        {R"({"title":"T","artist":"A","album":"","playing":true,"app":"x","artwork":"@@not base64"})",
         false,
         false,
         false},
        {"{broken", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = NowPlayingLine::parse(QString::fromUtf8(c.line));
        ASSERT_EQ(line.has_value(), c.parses);
        // A rejected line has no value to look into, so its remaining columns are not checked.
        if (!line)
            continue;
        EXPECT_EQ(line->unavailable, c.unavailable);
        EXPECT_EQ(line->info.has_value(), c.hasInfo);
    }
}

TEST(NowPlayingInfoTest, JsonRoundTripsEveryField)
{
    // The artwork has bytes that are not valid UTF-8 and ends in a zero byte, so it survives JSON
    // only in encoded form. Its length is given explicitly because a plain C string would end at
    // the zero.
    NowPlayingInfo info{"Tïtle",
                        "Artist",
                        "Album",
                        true,
                        "org.player",
                        QByteArray("\xff\xd8\x00", 3),
                        200.0,
                        30.5,
                        1.7e9,
                        true};
    EXPECT_EQ(NowPlayingInfo::fromJson(info.toJson()), info);
    // Optional fields left unset must come back unset, not as zero or empty values.
    NowPlayingInfo bare{"T", "", "", false, "", {}, {}, {}, {}, {}};
    EXPECT_EQ(NowPlayingInfo::fromJson(bare.toJson()), bare);
}

// A kept anchor means that elapsed and elapsedAt both come from the previous reading, so slight
// jitter in the measured position does not count as movement. For a paused item 0.1 s off is
// tolerated and 0.2 s is not. Title and playing state must match as well.
TEST(NowPlayingInfoTest, KeepsTheAnchorOnlyWhenThePositionMovedAsExpected)
{
    const NowPlayingInfo previous{"Song", "A", "B", false, "app", {}, 200.0, 30.0, 1000.0, true};
    auto paused = [](const char *title, double elapsed) {
        return NowPlayingInfo{title, "A", "B", false, "app", {}, 200.0, elapsed, 1010.0, true};
    };
    struct Case
    {
        const char *name;
        NowPlayingInfo previous;
        NowPlayingInfo next;
        double now;
        bool kept;
    };
    NowPlayingInfo noDuration = previous;
    noDuration.duration.reset();
    NowPlayingInfo playingPrev = previous;
    playingPrev.playing = true;
    // The previous reading was at 30 s at time 1000, so at 1010 a playing item is expected at 30 +
    // 10 = 40 s. 40.1 is close enough, 40.3 is not.
    NowPlayingInfo playingNext = paused("Song", 40.1);
    playingNext.playing = true;
    NowPlayingInfo drifted = playingNext;
    drifted.elapsed = 40.3;
    NowPlayingInfo otherArtist = paused("Song", 30.1);
    otherArtist.artist = "Somebody else";
    const Case cases[] = {
        {"paused, 0.1 s off", previous, paused("Song", 30.1), 1010, true},
        {"paused, 0.2 s off", previous, paused("Song", 30.2), 1010, false},
        {"other title", previous, paused("Other", 30.0), 1010, false},
        {"artist is not compared", previous, otherArtist, 1010, true},
        {"no previous duration", noDuration, paused("Song", 30.0), 1010, false},
        {"playing, 10 s on", playingPrev, playingNext, 1010, true},
        {"playing, drifted", playingPrev, drifted, 1010, false},
        {"paused then playing", previous, playingNext, 1010, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NowPlayingInfo result = c.next.keepingReading(c.previous, c.now);
        EXPECT_EQ(result.elapsed, c.kept ? c.previous.elapsed : c.next.elapsed);
        EXPECT_EQ(result.elapsedAt, c.kept ? c.previous.elapsedAt : c.next.elapsedAt);
        // The artist comes from the new reading even when the old anchor is kept.
        EXPECT_EQ(result.artist, c.next.artist);
    }
}

// A paused item stays at its elapsed time, while a playing one adds now - elapsedAt. The result is
// held between 0 and the duration: 195 + 10 = 205 becomes 200, and -20 + 5 = -15 becomes 0.
TEST(NowPlayingInfoTest, PositionRunsOnWhilePlayingAndIsClamped)
{
    struct Case
    {
        bool playing;
        double elapsed;
        double now;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {false, 30, 1010, 30.0},
        {true, 30, 1010, 40.0},
        {true, 195, 1010, 200.0},
        {true, -20, 1005, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        const NowPlayingInfo info{"T", "", "", c.playing, "", {}, 200.0, c.elapsed, 1000.0, {}};
        EXPECT_EQ(info.position(c.now), c.expected);
    }
    // Without a duration there is no position, although the anchor is complete.
    const NowPlayingInfo untimed{"T", "", "", true, "", {}, {}, 3.0, 1000.0, {}};
    EXPECT_EQ(untimed.position(1010), std::nullopt);
}

// Fractions are cut, not rounded, so 59.99 stays at 0:59. Hours appear from 3600 s on and pad the
// minutes to two digits: 3725 = 3600 + 2 * 60 + 5 gives 1:02:05.
TEST(NowPlayingInfoTest, ClockText)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    const Case cases[] = {{0, "0:00"},
                          {75.9, "1:15"},
                          {59.99, "0:59"},
                          {3600, "1:00:00"},
                          {3725, "1:02:05"},
                          {-4, "0:00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(nowPlayingClock(c.seconds), QString::fromLatin1(c.text));
    }
}

TEST(NowPlayingInfo, coversAreComparedByTheirBufferFirst)
{
    const QByteArray cover(1024, 'a');
    const QByteArray copy(cover.constData(), cover.size()); // equal bytes, own buffer
    QByteArray other = cover;
    // Writing detaches this array from the buffer it shared with cover, which keeps its own bytes.
    other[512] = 'b';
    struct Case
    {
        const char *name;
        std::optional<QByteArray> a;
        std::optional<QByteArray> b;
        bool same;
    };
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, true},
        {"one missing", cover, std::nullopt, false},
        {"shared buffer", cover, cover, true},
        {"equal bytes", cover, copy, true},
        {"one byte differs", cover, other, false},
        {"shorter", cover, cover.left(100), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameArtwork(c.a, c.b), c.same);
        // The comparison must give the same answer in either order.
        EXPECT_EQ(sameArtwork(c.b, c.a), c.same);
        NowPlayingInfo a{"A", "B", "C", true, "app", std::nullopt, 200.0, 1.0, 2.0, true};
        NowPlayingInfo b = a;
        a.artwork = c.a;
        b.artwork = c.b;
        EXPECT_EQ(a == b, c.same);
        // From here the anchors differ, so the infos are unequal even where the artwork matches.
        b.elapsed = 3;
        EXPECT_FALSE(a == b);
    }
}
