/*
 * Checks the two lyrics parsers, one for LRC text and one for the block format with millisecond
 * fields, and the helpers for scalars, word cutting, spreading and joining. Both parsers return
 * lines sorted by start, or nullopt when no usable line is left, so their fixtures share one
 * comparison helper. The later tests look at the pieces inside a line, where word timing is either
 * kept as read or made up by spreading the text. The last test feeds in very large and malformed
 * text.
 */
#include "Core/Lyrics/Lyrics.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct LineShape
{
    double start;
    double end;
    const char *text;
    bool hasExplicitEnd;
};

// An empty expectation stands for nullopt, not for lyrics without lines. A failed ASSERT here only
// leaves this helper, so callers test the optional again before they read it.
void expectLines(const std::optional<Lyrics> &lyrics, const std::vector<LineShape> &expected)
{
    if (expected.empty()) {
        EXPECT_FALSE(lyrics.has_value());
        return;
    }
    ASSERT_TRUE(lyrics.has_value());
    ASSERT_EQ(lyrics->lines.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Lyrics::Line &line = lyrics->lines.at(qsizetype(i));
        EXPECT_NEAR(line.start, expected[i].start, 1e-9);
        EXPECT_NEAR(line.end, expected[i].end, 1e-9);
        EXPECT_EQ(line.text(), QString::fromUtf8(expected[i].text));
        EXPECT_EQ(line.hasExplicitEnd, expected[i].hasExplicitEnd);
        EXPECT_FALSE(line.pieces.isEmpty());
    }
    // Parsing leaves the text in its own script; converting it is a separate call that sets this
    // flag.
    EXPECT_FALSE(lyrics->wasRomanized);
}

} // namespace

TEST(Lyrics, readsLrcFixtures)
{
    struct Case
    {
        const char *name;
        const char *text;
        std::vector<LineShape> lines;
    };
    // A line ends where the next one starts, and the last one gets 5 s. With two tags the text is
    // sung twice: [01:02.00] is 1 * 60 + 2 = 62, so after sorting "Mid" runs from 20 to 62 and the
    // second "Again" from 62 to 67. The offset tag is not applied, so the line at 1 s stays there.
    // Sorting comes before the ends are worked out and keeps the order of equal times, which is
    // why "First" becomes 4 to 4.
    const Case cases[] = {
        {"plain lines",
         "[00:01.00] Hello\n[00:03.50] world\n",
         {{1, 3.5, "Hello", false}, {3.5, 8.5, "world", false}}},
        {"crlf and blank lines",
         "[00:01.00]Hello\r\n\r\n[00:02.00]There\r\n",
         {{1, 2, "Hello", false}, {2, 7, "There", false}}},
        {"two tags on one line",
         "[00:12.50][01:02.00] Again\n[00:20.00] Mid",
         {{12.5, 20, "Again", false}, {20, 62, "Mid", false}, {62, 67, "Again", false}}},
        {"metadata tags give no time",
         "[ar:Someone]\n[offset:+200]\n[00:01.00] Sung",
         {{1, 6, "Sung", false}}},
        {"three parts or negative parts give nothing",
         "[01:00:02.00] A\n[-1:02.00] B\n[00:-2] C\n[00:04] D",
         {{4, 9, "D", false}}},
        {"an empty timed line ends the line before",
         "[00:01] One\n[00:02]\n[00:05] Two",
         {{1, 2, "One", false}, {5, 10, "Two", false}}},
        {"a leading space means no tags", " [00:01] Lost\n[00:03] Kept", {{3, 8, "Kept", false}}},
        {"a space between tags keeps the later tag as text",
         "[00:01] [00:02] Odd",
         {{1, 6, "[00:02] Odd", false}}},
        {"unterminated tag keeps the bracket", "[00:01][00:02 Text", {{1, 6, "[00:02 Text", false}}},
        {"out of order lines are sorted",
         "[00:09] Late\n[00:01] Early",
         {{1, 9, "Early", false}, {9, 14, "Late", false}}},
        {"equal times make a zero-length line",
         "[00:04] First\n[00:04] Second",
         {{4, 4, "First", false}, {4, 9, "Second", false}}},
        {"punctuation or a note sign is no line", "[00:01] ♪\n[00:02] ...", {}},
        {"no tags at all", "Just some plain words\nand more", {}},
        {"empty text", "", {}},
        {"huge and infinite numbers", "[1e308:1e308] X\n[00:01] Y", {{1, 6, "Y", false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto lyrics = Lyrics::fromLrc(QString::fromUtf8(c.text));
        expectLines(lyrics, c.lines);
        if (lyrics) {
            EXPECT_FALSE(lyrics->hasWordTiming);
        }
    }
}

TEST(Lyrics, zeroLengthLrcLinePutsEveryPieceAtItsStart)
{
    const auto lyrics = Lyrics::fromLrc(u"[00:04] one two\n[00:04] three");
    ASSERT_TRUE(lyrics);
    // The first line starts and ends at 4, so there is no time to share out and its pieces must
    // not run past the line.
    for (const Lyrics::Piece &piece : lyrics->lines.first().pieces) {
        EXPECT_EQ(piece.start, 4);
        EXPECT_EQ(piece.end, 4);
    }
}

TEST(Lyrics, readsLyricsfileFixtures)
{
    struct Case
    {
        const char *name;
        const char *text;
        std::vector<LineShape> lines;
        bool hasWordTiming;
    };
    // An end_ms before the start counts as missing: 500 against a start of 1000 gives the next
    // start, 2 s. Unlike in LRC, ends are settled in file order before sorting. "Second" at 5 s is
    // followed in the file by "First" at 1 s, so its end is held at its own start, 5, while
    // "First", last in the file, gets 1 + 5 = 6. One word without a start discards the word timing
    // of its line, and the text is spread instead.
    const Case cases[] = {
        {"explicit ends",
         "lines:\n- text: Hello there\n  start_ms: 1000\n  end_ms: 2500\n- text: Again\n  "
         "start_ms: 3000\n  end_ms: 4000\n",
         {{1, 2.5, "Hello there", true}, {3, 4, "Again", true}},
         false},
        {"ends inferred from the next start, last gets five seconds",
         "lines:\n- text: One\n  start_ms: 1000\n  end_ms: 500\n- text: Two\n  start_ms: 2000\n",
         {{1, 2, "One", false}, {2, 7, "Two", false}},
         false},
        {"items before the block are ignored",
         "- text: Early\n  start_ms: 0\nlines:\n- text: Inside\n  start_ms: 100\n",
         {{0.1, 5.1, "Inside", false}},
         false},
        {"another top-level key closes the block",
         "lines:\nmeta: x\n- text: Outside\n  start_ms: 0\n",
         {},
         false},
        {"a tab at the start closes the block",
         "lines:\n\t- text: Tabbed\n- text: Outside\n  start_ms: 0\n",
         {},
         false},
        {"the last start wins, an unreadable last start drops the line",
         "lines:\n- text: A\n  start_ms: 1000\n  start_ms: 2000\n- text: B\n  start_ms: 3000\n  "
         "start_ms: soon\n",
         {{2, 7, "A", false}},
         false},
        {"a punctuation line is dropped but still ends the line before",
         "lines:\n- text: Words\n  start_ms: 0\n- text: \"♪\"\n  start_ms: 1500\n",
         {{0, 1.5, "Words", false}},
         false},
        {"lines are sorted by start",
         "lines:\n- text: Second\n  start_ms: 5000\n- text: First\n  start_ms: 1000\n",
         {{1, 6, "First", false}, {5, 5, "Second", false}},
         false},
        {"word timing is kept",
         "lines:\n- text: Hello world\n  start_ms: 1000\n  words:\n  - text: 'Hel'\n    start_ms: "
         "1000\n  - text: 'lo '\n    start_ms: 1200\n  - text: world\n    start_ms: 1500\n",
         {{1, 6, "Hello world", false}},
         true},
        {"a word without a start spreads the line",
         "lines:\n- text: a b c\n  start_ms: 0\n  - text: 'a '\n    start_ms: 0\n  - text: 'b '\n  "
         "- text: c\n    start_ms: 300\n",
         {{0, 5, "a b c", false}},
         false},
        {"negative and infinite milliseconds count as absent",
         "lines:\n- text: A\n  start_ms: -5\n- text: B\n  start_ms: inf\n- text: C\n  start_ms: "
         "1e3\n",
         {{1, 6, "C", false}},
         false},
        {"nothing at all", "", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto lyrics = Lyrics::fromLyricsfile(QString::fromUtf8(c.text));
        expectLines(lyrics, c.lines);
        if (lyrics) {
            EXPECT_EQ(lyrics->hasWordTiming, c.hasWordTiming);
        }
    }
}

TEST(Lyrics, keepsWordPiecesAsRead)
{
    const auto lyrics = Lyrics::fromLyricsfile(
        u"lines:\n- text: Hello world\n  start_ms: 1000\n  - text: 'Hel'\n    start_ms: 1000\n"
        u"  - text: 'lo '\n    start_ms: 1200\n  - text: world\n    start_ms: 1500\n");
    ASSERT_TRUE(lyrics);
    // "Hel" and "lo " are two pieces of one word; only the trailing space marks where a word ends.
    // The ends stay empty, because the text gives none and the parser doesn't fill them in.
    const QList<Lyrics::Piece> expected = {
        {"Hel", 1.0, std::nullopt},
        {"lo ", 1.2, std::nullopt},
        {"world", 1.5, std::nullopt},
    };
    EXPECT_EQ(lyrics->lines.first().pieces, expected);
}

TEST(Lyrics, readsScalars)
{
    struct Case
    {
        const char *value;
        const char *expected;
    };
    // Spaces outside quotes are trimmed and those inside are kept. A doubled single quote stands
    // for one. A value that can't be read as one quoted string, such as one with an unknown escape
    // or a lone quote, is returned as it is, quotes included.
    const Case cases[] = {
        {"  plain words  ", "plain words"},
        {"'it''s'", "it's"},
        {"\"  spaced  \"", "  spaced  "},
        {"\"tab\\tand \\u00e9\"", "tab\tand é"},
        {"\"bad \\q escape\"", "\"bad \\q escape\""},
        {"\"two\", \"strings\"", "\"two\", \"strings\""},
        {"'", "'"},
        {"\"", "\""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Lyrics::scalar(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
    }
}

TEST(Lyrics, cutsTextIntoWords)
{
    struct Case
    {
        const char *text;
        QStringList expected;
    };
    // Each word but the last carries one trailing space, whatever run of whitespace followed it,
    // so joining the words gives the text back with single spaces.
    const Case cases[] = {
        {"Hello wide world", {"Hello ", "wide ", "world"}},
        {"  spaced\t out  ", {"spaced ", "out"}},
        {"", {}},
        {" \t ", {}},
        {"one", {"one"}},
        // Dictionary segmentation: the particle stays on the word before it.
        {"東京は大きい", {"東京は", "大きい"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList words = Lyrics::words(QString::fromUtf8(c.text));
        // U+6771 is the first character of the Japanese case, so this test picks out that case and
        // its expected list is not compared.
        if (QString::fromUtf8(c.text).contains(QChar(0x6771))) {
            // Segmenters may differ in detail; the pieces must cover the token.
            EXPECT_GE(words.size(), 2);
            EXPECT_EQ(words.join(QString()).remove(u' '), QString::fromUtf8(c.text));
            EXPECT_TRUE(words.first().startsWith(QString::fromUtf8("東京")));
        } else {
            EXPECT_EQ(words, c.expected);
        }
    }
}

TEST(Lyrics, spreadsWordsOverTheLine)
{
    // Each two-letter word takes 1/3 s, so the words end at about 10.67 and don't stretch to fill
    // the line up to 12.
    const QList<Lyrics::Piece> pieces = Lyrics::spread(u"ab cd"_qs, 10, 12);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].text, u"ab ");
    EXPECT_NEAR(pieces[0].start, 10, 1e-9);
    EXPECT_NEAR(*pieces[0].end, 10 + 1.0 / 3, 1e-9);
    EXPECT_EQ(pieces[1].text, u"cd");
    EXPECT_NEAR(pieces[1].start, 10 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(*pieces[1].end, 10 + 2.0 / 3, 1e-9);

    // Squeezed into 90 % of a short line.
    const QList<Lyrics::Piece> squeezed = Lyrics::spread(u"abcdefgh ijklmnopq"_qs, 0, 1);
    EXPECT_NEAR(*squeezed.last().end, 0.9, 1e-9);

    // An end equal to or before the start leaves no time to spread, so every piece collapses onto
    // the start.
    for (const double to : {5.0, 3.0}) {
        SCOPED_TRACE(to);
        for (const Lyrics::Piece &piece : Lyrics::spread(u"no time here"_qs, 5, to)) {
            EXPECT_EQ(piece.start, 5);
            EXPECT_EQ(piece.end, 5);
        }
    }
    EXPECT_TRUE(Lyrics::spread(u"   "_qs, 0, 1).isEmpty());
}

TEST(Lyrics, joinsPiecesIntoLineText)
{
    Lyrics::Line line;
    // Pieces are joined with nothing between them; the one space comes from "lo ".
    line.pieces = {{"Hel", 0, {}}, {"lo ", 0, {}}, {"world", 0, {}}};
    EXPECT_EQ(line.text(), u"Hello world");
    // Trimming covers the no-break space and the ideographic space as well as the tab, but only in
    // the joined text.
    line.pieces = {{QString::fromUtf8("\u00a0\tpadded\u3000"), 0, {}}};
    EXPECT_EQ(line.text(), u"padded");
}

TEST(Lyrics, hasWordsNeedsALetterOrDigit)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    const Case cases[] = {
        {"hello", true},
        {"42", true},
        {"दिल", true},
        {"東", true},
        {"", false},
        {"♪ ♫", false},
        {"...!?", false},
        {" \t", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lyrics::hasWords(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(Lyrics, survivesHostileText)
{
    // Many lines, a huge line, bracket floods, controls, bidi marks and
    // replacement characters from broken UTF-8.
    QString many;
    // One line per second; the last is at 99999 s, or minute 1666, so minutes must be read past
    // two digits.
    for (int i = 0; i < 100000; ++i)
        many += QStringLiteral("[%1:%2.00] line %3\n").arg(i / 60).arg(i % 60).arg(i);
    const auto lots = Lyrics::fromLrc(many);
    ASSERT_TRUE(lots);
    EXPECT_EQ(lots->lines.size(), 100000);

    const QString huge = u"[00:01] "_qs + QString(2'000'000, u'x');
    EXPECT_TRUE(Lyrics::fromLrc(huge));
    // No bracket here closes a time tag, so there is no timed line and the result is nullopt.
    EXPECT_FALSE(Lyrics::fromLrc(QString(1'000'000, u'[')));
    const QString brackets = QString(500'000, u'[') + QString(500'000, u']');
    EXPECT_FALSE(Lyrics::fromLrc(brackets));

    // fromUtf8 turns the invalid bytes into replacement characters. Control characters must not
    // stop the parse, and markup stays in the text as plain characters.
    const QString broken = QString::fromUtf8(
        "[00:01] \xff\xfe caf\xc3 \x01\x1b[31m \u202e evil <b>x</b>");
    const auto odd = Lyrics::fromLrc(broken);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->lines.first().text().contains(u"<b>x</b>"));

    EXPECT_FALSE(Lyrics::fromLyricsfile(QString(1'000'000, u'-')));
    // The words' unreadable starts must not be taken for the line's own. There the last start wins
    // and an unreadable one drops the line, which would leave nothing to return.
    QString deep = u"lines:\n- text: a\n  start_ms: 0\n"_qs;
    for (int i = 0; i < 100000; ++i)
        deep += u"  - text: w\n    start_ms: x\n"_qs;
    EXPECT_TRUE(Lyrics::fromLyricsfile(deep));
}
