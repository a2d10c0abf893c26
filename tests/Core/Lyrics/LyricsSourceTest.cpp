/*
 * Checks the steps that find lyrics for a song: building the search address, decoding the JSON
 * reply into records, comparing records with the wanted song, and choosing one whose lyrics parse.
 * Each step is tested on its own with fixed input, so the records given to the matching tests are
 * built by hand rather than decoded, and nothing is sent over a network. The text helpers tested
 * in between (title cleaning, key folding, artist splitting) cover the differences in spelling
 * that the song comparison has to tolerate.
 */
#include "Core/Lyrics/LyricsSource.h"
#include "Support/QtPrinters.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace LyricsSource;

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Title and artist are set even when empty, so a test that needs an absent name builds its own
// Record. Lyrics, album and the instrumental flag stay unset until a test adds them.
Record record(const char *title, const char *artist, std::optional<double> duration)
{
    Record r;
    r.trackName = u8(title);
    r.artistName = u8(artist);
    r.duration = duration;
    return r;
}

const char *const s_lrc = "[00:01.00] Hello there\n[00:04.00] Goodbye";
// Each word has its own start, at 1000 and 1500 ms, and that is what makes the parsed result count
// as word timed.
const char *const s_wordTimed = "lines:\n- text: Hello there\n  start_ms: 1000\n"
                                "  - text: 'Hello '\n    start_ms: 1000\n"
                                "  - text: there\n    start_ms: 1500\n";

} // namespace

TEST(LyricsSource, searchQueryRoundTripsAwkwardTitles)
{
    const QUrl base(QStringLiteral("http://127.0.0.1:8080"));
    struct Case
    {
        const char *title;
        const char *artist;
    };
    const Case cases[] = {
        {"Rock + Roll & Soul = #1", "A+B"},
        {"100% real?/", "Ünïcødé 東京"},
        {"plain", ""},
        {"spaces only artist", "   "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QUrl url = searchUrl(u8(c.title), u8(c.artist), base);
        EXPECT_EQ(url.path(), u"/api/search");
        EXPECT_EQ(url.host(), u"127.0.0.1");
        EXPECT_FALSE(url.hasFragment());
        // The fully encoded form is needed here, since the default string form may show some
        // escapes decoded. A raw '+' can be read as a space by a server that decodes forms, and a
        // raw '#' would start the fragment and cut the query short.
        const QString encoded = url.toString(QUrl::FullyEncoded);
        EXPECT_FALSE(encoded.contains(u'+'));
        EXPECT_FALSE(encoded.contains(u'#'));
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("track_name", QUrl::FullyDecoded), u8(c.title));
        // An empty artist leaves the parameter out, while one made of spaces is still sent exactly
        // as given.
        EXPECT_EQ(query.hasQueryItem("artist_name"), *c.artist != '\0');
        if (*c.artist != '\0') {
            EXPECT_EQ(query.queryItemValue("artist_name", QUrl::FullyDecoded), u8(c.artist));
        }
    }
}

TEST(LyricsSource, cleanTitleDropsVersionDecorations)
{
    struct Case
    {
        const char *title;
        const char *expected;
    };
    // Brackets and dash suffixes go only when their words mark a version or a guest, so "(Theme
    // from Somewhere)" and "- London" stay. Several decorations can go in one call, as in the
    // first case. A title that is nothing but a bracket is kept whole.
    const Case cases[] = {
        {"Song (Live at Wembley) [2011 Remaster]", "Song"},
        {"Song [Remastered 2009]", "Song"},
        {"Song (feat. Someone)", "Song"},
        {"Song (Theme from Somewhere)", "Song (Theme from Somewhere)"},
        {"(Intro)", "(Intro)"},
        {"Song - Radio Edit", "Song"},
        {"Song \u2013 Single Version", "Song"},
        {"Song - London", "Song - London"},
        {"  Padded  ", "Padded"},
        {"Song ()", "Song ()"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(cleanTitle(u8(c.title)), u8(c.expected));
    }
}

TEST(LyricsSource, keyFoldsToPlainWords)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // Each run of spaces and punctuation becomes one space, and the ends are trimmed. Accent
    // removal takes non-spacing marks in other scripts too: the last vowel sign of the Hindi case
    // is such a mark and disappears, while the one in its first word is a spacing mark and stays.
    const Case cases[] = {
        {"Café  Déjà-Vu!", "cafe deja vu"},
        {"ＦＵＬＬ　ｗｉｄｔｈ", "full width"},
        {"  ...Don't Stop...  ", "don t stop"},
        {"Straße", "strasse"},
        {"दिल से", "दिल स"},
        {"!!!", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(key(u8(c.text)), u8(c.expected));
    }
}

TEST(LyricsSource, creditedArtistsSplitsMainArtists)
{
    struct Case
    {
        const char *artist;
        QSet<QString> expected;
    };
    // A guest marker such as "feat." or "with" drops what follows it, whereas the list separators
    // keep both sides. "&" separates only with spaces around it: "Simon&Garfunkel" remains one
    // name, and folding turns its "&" into a space. Names that fold to nothing are left out, so "
    // , ; " gives an empty set.
    const Case cases[] = {
        {"Alpha feat. Beta", {"alpha"}},
        {"Alpha (ft Beta)", {"alpha"}},
        {"Alpha with Beta", {"alpha"}},
        {"Alpha & Beta + Gamma and Delta, Epsilon; Zeta",
         {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}},
        {"The Band", {"band"}},
        {"Simon&Garfunkel", {"simon garfunkel"}},
        {"", {}},
        {" , ; ", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.artist);
        EXPECT_EQ(creditedArtists(u8(c.artist)), c.expected);
    }
}

TEST(LyricsSource, sameSongComparesTitlesAndArtists)
{
    struct Case
    {
        const char *name;
        const char *wantTitle;
        const char *wantArtist;
        const char *title;
        const char *artist;
        bool expected;
    };
    const Case cases[] = {
        {"exact", "Song", "Alpha", "Song", "Alpha", true},
        {"folded title", "Café", "Alpha", "CAFE", "Alpha", true},
        {"decorated title", "Song (Live)", "Alpha", "Song", "Alpha", true},
        {"wanted artist among credited", "Song", "Alpha", "Song", "Alpha & Beta", true},
        {"credited among wanted", "Song", "Alpha, Beta", "Song", "Beta", true},
        {"the is ignored", "Song", "The Alpha", "Song", "alpha", true},
        {"other artist", "Song", "Alpha", "Song", "Gamma", false},
        {"other title", "Song", "Alpha", "Other", "Alpha", false},
        {"empty wanted artist", "Song", "", "Song", "", false},
        {"empty title", "  ", "Alpha", "  ", "Alpha", false},
        {"punctuation-only title differs", "!!", "Alpha", "??", "Alpha", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameSong(record(c.title, c.artist, 180), u8(c.wantTitle), u8(c.wantArtist)),
                  c.expected);
    }
}

TEST(LyricsSource, matchFiltersByDurationAndRanks)
{
    const auto withLrc = [](Record r) {
        r.syncedLyrics = u8(s_lrc);
        return r;
    };
    const auto withWords = [](Record r) {
        r.lyricsfile = u8(s_wordTimed);
        return r;
    };

    // 3 s either way counts; a record without a duration never does for a timed song.
    EXPECT_TRUE(match({withLrc(record("Song", "Alpha", 183.0))}, "Song", "Alpha", 180.0));
    // 183.5 is 3.5 s from 180 and so just outside the 3 s window.
    EXPECT_FALSE(match({withLrc(record("Song", "Alpha", 183.5))}, "Song", "Alpha", 180.0));
    EXPECT_FALSE(match({withLrc(record("Song", "Alpha", std::nullopt))}, "Song", "Alpha", 180.0));
    EXPECT_TRUE(
        match({withLrc(record("Song", "Alpha", std::nullopt))}, "Song", "Alpha", std::nullopt));

    // Word timing beats a closer duration; the first of equals wins.
    Record lineTimed = withLrc(record("Song", "Alpha", 180.0));
    // Two seconds off, against an exact duration for the line-timed record, so only the word
    // timing can make it win.
    Record wordTimed = withWords(record("Song", "Alpha", 182.0));
    auto chosen = match({lineTimed, wordTimed}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->record, wordTimed);
    EXPECT_EQ(chosen->outcome.kind, OutcomeKind::Found);
    ASSERT_TRUE(chosen->outcome.lyrics);
    EXPECT_TRUE(chosen->outcome.lyrics->hasWordTiming);

    // 181 and 179 are both 1 s away from 180, which leaves the order in the list to decide.
    Record first = withLrc(record("Song", "Alpha", 181.0));
    Record second = withLrc(record("Song", "Alpha", 179.0));
    second.albumName = u8("Other");
    chosen = match({first, second}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->record, first);

    // Urdu script loses; romanised lyrics lose to Latin ones.
    Record urdu = record("Song", "Alpha", 180.0);
    // Word timed and of exact duration, this record would win on timing, so the script has to
    // weigh more than the timing does.
    urdu.lyricsfile = u8("lines:\n- text: ٹھیک ہے\n  start_ms: 0\n  - text: 'ٹھیک '\n    start_ms: "
                         "0\n  - text: ہے\n    start_ms: 500\n");
    chosen = match({urdu, lineTimed}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->record, lineTimed);

    Record hindi = record("Song", "Alpha", 180.0);
    // Timing and duration equal those of the Latin record and this one is listed first, so
    // position would favour it if romanising did not count against it.
    hindi.syncedLyrics = u8("[00:01] दिल");
    chosen = match({hindi, lineTimed}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->record, lineTimed);
    // On its own the same record is still accepted, and its text comes back already in Latin
    // letters with a capital.
    chosen = match({hindi}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->outcome.lyrics->lines.first().text(), u"Dil");
    EXPECT_TRUE(chosen->outcome.lyrics->wasRomanized);

    // Instrumental only when nobody has lyrics.
    Record instrumental = record("Song", "Alpha", 180.0);
    instrumental.instrumental = true;
    chosen = match({instrumental}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->outcome.kind, OutcomeKind::Instrumental);
    // The instrumental record comes first in the list and still loses to one with lyrics.
    chosen = match({instrumental, lineTimed}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->outcome.kind, OutcomeKind::Found);

    // Unparseable word timing falls back to the LRC text.
    Record broken = withLrc(record("Song", "Alpha", 180.0));
    broken.lyricsfile = u8("nothing useful");
    chosen = match({broken}, "Song", "Alpha", 180.0);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chosen->outcome.lyrics->hasWordTiming);

    // A record with neither lyrics nor the instrumental flag gives no match, just like an empty
    // list.
    EXPECT_FALSE(match({record("Song", "Alpha", 180.0)}, "Song", "Alpha", 180.0));
    EXPECT_FALSE(match({}, "Song", "Alpha", 180.0));
}

TEST(LyricsSource, decodesRecordsStrictly)
{
    struct Case
    {
        const char *body;
        std::optional<int> count;
    };
    // An empty array is a valid reply with 0 records, which differs from nullopt for a reply that
    // can't be read. Null values and unknown keys are accepted, but a single field of the wrong
    // type rejects the whole reply.
    const Case cases[] = {
        {"[]", 0},
        {R"([{"id":1,"trackName":"Song","artistName":"A","albumName":"B","duration":180.5,"instrumental":false,"plainLyrics":"x","syncedLyrics":"[00:01] x"}])",
         1},
        {R"([{"trackName":null,"syncedLyrics":null,"extra":{"deep":[1,2]}}])", 1},
        {R"([{"duration":"180"}])", std::nullopt},
        {R"([{"instrumental":1}])", std::nullopt},
        {R"([{"trackName":5}])", std::nullopt},
        {R"([1])", std::nullopt},
        {R"({"trackName":"x"})", std::nullopt},
        {"<html>busy</html>", std::nullopt},
        {"", std::nullopt},
        {"[\xff\xfe]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto records = decodeRecords(QByteArray(c.body));
        // Once both sides agree on having a value, reading *c.count below is valid whenever
        // records is set.
        ASSERT_EQ(records.has_value(), c.count.has_value());
        if (records) {
            EXPECT_EQ(records->size(), *c.count);
        }
    }
    const auto full = decodeRecords(
        R"([{"trackName":"Song","duration":180.5,"instrumental":true}])");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->first().trackName, u"Song");
    EXPECT_EQ(full->first().duration, 180.5);
    EXPECT_EQ(full->first().instrumental, true);
    EXPECT_EQ(full->first().artistName, std::nullopt);

    const QByteArray huge = "[\"" + QByteArray(maxBodyBytes, 'x') + "\"]";
    EXPECT_FALSE(decodeRecords(huge));
}

TEST(LyricsSource, readsRetryAfterAndIncompleteRecords)
{
    EXPECT_EQ(retryAfterSeconds("30"), 30.0);
    EXPECT_EQ(retryAfterSeconds(" 1.5 "), 1.5);
    // HTTP also allows a date in this header; that form gives nullopt, as do negative and infinite
    // numbers.
    EXPECT_EQ(retryAfterSeconds("Wed, 21 Oct 2026 07:28:00 GMT"), std::nullopt);
    EXPECT_EQ(retryAfterSeconds(""), std::nullopt);
    EXPECT_EQ(retryAfterSeconds("-4"), std::nullopt);
    EXPECT_EQ(retryAfterSeconds("inf"), std::nullopt);

    EXPECT_FALSE(hasIncompleteRecord({record("Song", "Alpha", 1)}));
    // One blank title is enough to mark the whole list, and a title of spaces counts as blank. The
    // record after this one has no title at all.
    EXPECT_TRUE(hasIncompleteRecord({record("Song", "Alpha", 1), record("Song", "  ", 1)}));
    Record nameless;
    nameless.artistName = u8("Alpha");
    EXPECT_TRUE(hasIncompleteRecord({nameless}));
}
