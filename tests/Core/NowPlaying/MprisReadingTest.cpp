/*
 * Checks how the Mpris functions turn what a media player publishes into a reading for display.
 * The id, the song test and the artwork source are each worked out from plain values, reading()
 * builds one info from a whole MprisPlayer, and chosen() picks the player to show from a list. No
 * bus is involved: the helper fills an MprisPlayer by hand and tests change single fields. In the
 * tables, SCOPED_TRACE names the row that failed.
 */
#include "Core/NowPlaying/MprisReading.h"

#include <gtest/gtest.h>

static MprisPlayer player(const QString &bus,
                          const QString &status,
                          const QString &title,
                          quint64 changed,
                          const QString &trackId = {})
{
    MprisPlayer p;
    p.busName = bus;
    p.status = status;
    // Keys and units follow the MPRIS metadata map. The length is in microseconds, so 180'000'000
    // is read back as 180.0 seconds, and the artist list is joined to "One, Two".
    p.metadata = {{"xesam:title", title},
                  {"xesam:artist", QStringList{"One", "Two"}},
                  {"mpris:length", qlonglong(180'000'000)},
                  {"mpris:trackid", trackId}};
    p.changed = changed;
    p.musicPlayer = true;
    return p;
}

// A well-formed desktop entry wins over the bus name, while a malformed one falls back to it, here
// to "mpv". From the bus name comes the part after the MPRIS prefix without its instance suffix,
// so vlc.instance4242 gives "vlc". A missing prefix, an empty rest or a slash in it gives an empty
// id.
TEST(MprisReadingTest, PlayerIdsAreCheckedOutsideText)
{
    struct Case
    {
        const char *bus;
        const char *entry;
        const char *id;
    };
    const Case cases[] = {
        {"org.mpris.MediaPlayer2.rhythmbox", "", "rhythmbox"},
        {"org.mpris.MediaPlayer2.vlc.instance4242", "", "vlc"},
        {"org.mpris.MediaPlayer2.x", "org.gnome.Music", "org.gnome.Music"},
        {"org.mpris.MediaPlayer2.mpv", "bad id; rm -rf", "mpv"},
        {"org.mpris.MediaPlayer2.a/b", "", ""},
        {"org.example.notmpris", "", ""},
        {"org.mpris.MediaPlayer2.", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bus);
        EXPECT_EQ(Mpris::playerId(c.bus, c.entry), QString::fromLatin1(c.id));
    }
}

// For rhythmbox the music player flag and a title suffice unless the url points to a podcast.
// Spotify is judged by its track id instead: its rows have the flag unset, yet both forms of track
// id count as songs, while episode and advert ids do not.
TEST(MprisReadingTest, SongsAreMusicPlayersTitledItemsThatAreNoAdvertOrEpisode)
{
    struct Case
    {
        const char *name;
        const char *id;
        bool musicPlayer;
        const char *title;
        const char *trackId;
        const char *url;
        bool song;
    };
    const Case cases[] = {
        {"music player track", "rhythmbox", true, "T", "/org/gnome/Rhythmbox3/Track/3", "", true},
        {"browser", "firefox", false, "T", "/org/mpris/x", "", false},
        {"no title", "rhythmbox", true, "", "/t", "", false},
        {"podcast url", "rhythmbox", true, "T", "/t", "https://feeds.example/podcast/1.mp3", false},
        {"spotify track", "spotify", false, "T", "spotify:track:4uLU6hMCjMI75M1A2tKUQC", "", true},
        {"spotify path track", "spotify", false, "T", "/com/spotify/track/4uLU6h", "", true},
        {"spotify episode",
         "spotify",
         false,
         "T",
         "spotify:episode:0Q86acNRm6V9GYx55SXKwf",
         "",
         false},
        {"spotify advert", "spotify", false, "Ad", "/com/spotify/ad/123", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mpris::isSong(c.id, c.musicPlayer, c.title, c.trackId, c.url), c.song);
    }
}

TEST(MprisReadingTest, ReadsPlayingAndPausedPlayersOnly)
{
    MprisPlayer p = player("org.mpris.MediaPlayer2.rhythmbox", "Playing", "Song", 1, "/t/1");
    // Position and time of measuring pass through unchanged as elapsed and elapsedAt; reading()
    // does not run them on to the present.
    p.position = 12.5;
    p.positionAt = 1000;
    const auto info = Mpris::reading(p);
    // ASSERT ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "Song");
    EXPECT_EQ(info->artist, "One, Two");
    EXPECT_TRUE(info->playing);
    EXPECT_EQ(info->app, "rhythmbox");
    EXPECT_EQ(info->duration, 180.0);
    EXPECT_EQ(info->elapsed, 12.5);
    EXPECT_EQ(info->elapsedAt, 1000.0);
    EXPECT_EQ(info->isSong, true);
    EXPECT_EQ(info->appName, "");

    // The player's Identity names it, else its desktop entry's Name.
    p.entryName = "Rhythmbox Music Player";
    EXPECT_EQ(Mpris::reading(p)->appName, "Rhythmbox Music Player");
    p.identity = " Rhythmbox ";
    EXPECT_EQ(Mpris::reading(p)->appName, "Rhythmbox");

    p.status = "Paused";
    EXPECT_FALSE(Mpris::reading(p)->playing);
    p.status = "Stopped";
    EXPECT_FALSE(Mpris::reading(p));
    // Playing again, so that the title alone explains the empty readings that follow.
    p.status = "Playing";
    p.metadata.remove("xesam:title");
    EXPECT_FALSE(Mpris::reading(p));
    // A QVariant holding 42 could be converted to text, but a title that is not a string counts as
    // no title.
    p.metadata.insert("xesam:title", QVariant(42));
    EXPECT_FALSE(Mpris::reading(p));
}

// The result is an index into the list, or -1 if no player is playing or paused. Status ranks
// before the change number: playing at 1 beats paused at 5, and stopped at 9 loses to paused at 2.
TEST(MprisReadingTest, ChoosesTheLatestPlayingElseTheLatestPaused)
{
    struct Case
    {
        const char *name;
        QList<MprisPlayer> players;
        int chosen;
    };
    const auto a = [](const char *status, quint64 changed) {
        return player("org.mpris.MediaPlayer2.a", status, "A", changed);
    };
    const auto b = [](const char *status, quint64 changed) {
        return player("org.mpris.MediaPlayer2.b", status, "B", changed);
    };
    const Case cases[] = {
        {"none", {}, -1},
        {"stopped only", {a("Stopped", 1)}, -1},
        {"one paused", {a("Paused", 1)}, 0},
        {"playing beats a later paused", {a("Playing", 1), b("Paused", 5)}, 0},
        {"later of two playing", {a("Playing", 1), b("Playing", 2)}, 1},
        {"later of two paused", {a("Paused", 3), b("Paused", 2)}, 0},
        {"stopped is never shown", {a("Stopped", 9), b("Paused", 2)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mpris::chosen(c.players), c.chosen);
    }
}

// A file url naming another host is refused, since it is no local path, and so is a bare path
// without a scheme.
TEST(MprisReadingTest, ArtworkComesOnlyFromFilesHttpAndData)
{
    struct Case
    {
        const char *url;
        Mpris::ArtSource source;
    };
    const Case cases[] = {
        {"file:///home/u/cover.jpg", Mpris::ArtSource::File},
        {"https://i.example/cover.jpg", Mpris::ArtSource::Http},
        {"http://127.0.0.1:8080/a.png", Mpris::ArtSource::Http},
        {"data:image/png;base64,iVBORw0=", Mpris::ArtSource::Data},
        {"file://otherhost/cover.jpg", Mpris::ArtSource::None},
        {"ftp://example/cover.jpg", Mpris::ArtSource::None},
        {"javascript:alert(1)", Mpris::ArtSource::None},
        {"/home/u/cover.jpg", Mpris::ArtSource::None},
        {"", Mpris::ArtSource::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Mpris::artSource(c.url), c.source);
    }
}

TEST(MprisReadingTest, DataArtIsDecodedWithinTheCapOfOtherArt)
{
    // One byte over the cap; chopped(1) then gives exactly the cap. Base64 text is about a third
    // longer than its bytes, so the last row also shows that the limit applies to the decoded
    // size, not to the url.
    const QByteArray large(Mpris::MaxArtBytes + 1, 'p');
    struct Case
    {
        const char *name;
        QString url;
        std::optional<QByteArray> art;
    };
    // With ";base64" before the comma the payload is base64, otherwise it is percent-decoded, so
    // %3Csvg%3E becomes <svg>. A "$" lies outside the base64 alphabet and makes the whole result
    // empty.
    const Case cases[] = {
        {"base64", "data:image/png;base64,aGVsbG8=", QByteArray("hello")},
        {"percent-encoded", "data:image/svg+xml,%3Csvg%3E", QByteArray("<svg>")},
        {"bad base64", "data:image/png;base64,a$b", std::nullopt},
        {"no comma", "data:image/png;base64", std::nullopt},
        {"base64 of one byte past the cap",
         "data:image/png;base64," + QString::fromLatin1(large.toBase64()),
         std::nullopt},
        {"plain text one byte past the cap",
         "data:image/png," + QString::fromLatin1(large),
         std::nullopt},
        {"exactly the cap",
         "data:image/png;base64," + QString::fromLatin1(large.chopped(1).toBase64()),
         large.chopped(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mpris::dataArt(c.url), c.art);
    }
}
