/*
 * Checks the spelling of Indic scripts in Latin letters, first for single strings and then for
 * whole lyrics, where a word may be split over several timed pieces. Converting lyrics must keep
 * the number of pieces and their times, since only the text may change. The last test covers the
 * check for Urdu letters, a script the conversion leaves alone.
 */
#include "Core/Lyrics/Romanize.h"
#include "Core/Lyrics/Lyrics.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Pieces start 0.1 s apart, so each has its own times and a shifted or swapped one shows up.
Lyrics oneLine(const QStringList &pieces)
{
    Lyrics lyrics;
    Lyrics::Line line;
    line.start = 1;
    line.end = 2;
    double t = 1;
    for (const QString &piece : pieces) {
        line.pieces.append({piece, t, t + 0.1});
        t += 0.1;
    }
    lyrics.lines.append(line);
    return lyrics;
}

} // namespace

TEST(Romanize, spellsKnownWords)
{
    struct Case
    {
        const char *input;
        const char *expected;
    };
    // The unwritten "a" is dropped at the end of a longer word ("kamal") but kept for a lone
    // consonant ("ka"). The nasal dot follows the next consonant: "m" before p in "sampat", "n"
    // before t in "sant". A joiner inside a word vanishes, while one outside stays. U+0900 splits
    // the word, so the last letter stands alone and becomes "la".
    const Case cases[] = {
        {"दिल", "dil"},
        {"प्यार", "pyaar"},
        {"मैं", "main"},
        {"में", "mein"},
        {"है", "hai"},
        {"तेरी", "teri"},
        {"जाना", "jaana"},
        {"आजा", "aaja"},
        {"दीवाना", "deewana"},
        {"गए", "gaye"},
        {"कमल", "kamal"},
        {"समझ", "samajh"},
        {"धड़कन", "dhadkan"},
        {"ਪੱਕਾ", "pakka"},
        {"દિલ", "dil"},
        {"क", "ka"},
        {"आ", "aa"},
        {"ई", "ee"},
        {"वो", "vo"},
        {"क्", "k"},
        {"१२", "12"},
        {"दि।ल", "dil"},
        {"कि़", "qi"},
        {"आ़", "aa"},
        {"ੱਆਕ", "aakk"},
        {"संपत", "sampat"},
        {"संत", "sant"},
        {"दुःख", "duhkh"},
        {"मैंः", "mainh"},
        {"ॐ", "om"},
        // Words only: Latin, spaces, punctuation stay where they stood.
        {"I said दिल!", "I said dil!"},
        {"दि\u200dल", "dil"},
        {"a\u200dदिल", "a\u200ddil"},
        {" \u200cदिल", " \u200cdil"},
        {"दि\u0900ल", "di\u0900la"},
        {"दि\u0a80ल", "di\u0a80la"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Romanize::latin(u8(c.input)), u8(c.expected));
    }
}

TEST(Romanize, leavesOtherScriptsAlone)
{
    for (const char *text : {"", "hello, world", "東京", "مرحبا", "\u0900"}) {
        SCOPED_TRACE(text);
        // nullopt rather than a copy of the text tells the caller that nothing was converted.
        EXPECT_EQ(Romanize::latin(u8(text)), std::nullopt);
    }
}

TEST(Romanize, spellsWordsSplitIntoSyllablePiecesAsWhole)
{
    struct Case
    {
        QStringList pieces;
        const char *expected;
    };
    // Spelled piece by piece, the second case would give "ka" and "mal", which happens to fit, but
    // the third would end in "jha" instead of "jh". Only the joined text is compared, so the place
    // where the letters are divided is left open.
    const Case cases[] = {
        {{u8("दि"), u8("ल")}, "Dil"},
        {{u8("क"), u8("मल")}, "Kamal"},
        {{u8("स"), u8("म"), u8("झ")}, "Samajh"},
        {{u8("धड़"), u8("कन")}, "Dhadkan"},
        {{u8("दि"), u8("ल ")}, "Dil "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const Lyrics romanized = oneLine(c.pieces).romanized();
        ASSERT_EQ(romanized.lines.first().pieces.size(), c.pieces.size());
        QString joined;
        for (const Lyrics::Piece &piece : romanized.lines.first().pieces)
            joined += piece.text;
        EXPECT_EQ(joined, u8(c.expected));
    }
}

TEST(Romanize, capitalisesOnlyChangedLinesAndKeepsTimes)
{
    struct Case
    {
        QStringList pieces;
        QStringList expected;
        bool wasRomanized;
    };
    // The capital goes to the start of the line even if that piece was Latin already, but a
    // leading "(" is not skipped to reach a letter. An unchanged line keeps its lower case.
    // Upper-casing "ß" gives two letters, so the text may grow.
    const Case cases[] = {
        {{"kya ", u8("दिल")}, {"Kya ", "dil"}, true},
        {{"(", u8("दिल)")}, {"(", "dil)"}, true},
        {{u8("तेरी "), u8("आजा")}, {"Teri ", "aaja"}, true},
        {{"hello ", "world"}, {"hello ", "world"}, false},
        {{u8("ßig "), u8("दिल")}, {"SSig ", "dil"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.join(u'|').toStdString());
        const Lyrics source = oneLine(c.pieces);
        const Lyrics romanized = source.romanized();
        EXPECT_EQ(romanized.wasRomanized, c.wasRomanized);
        const QList<Lyrics::Piece> &pieces = romanized.lines.first().pieces;
        ASSERT_EQ(pieces.size(), c.expected.size());
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces.at(i).text, c.expected.at(i));
            EXPECT_EQ(pieces.at(i).start, source.lines.first().pieces.at(i).start);
            EXPECT_EQ(pieces.at(i).end, source.lines.first().pieces.at(i).end);
        }
    }

    // There is nothing to convert here, yet the flag from an earlier conversion must survive.
    Lyrics already = oneLine({"plain"});
    already.wasRomanized = true;
    EXPECT_TRUE(already.romanized().wasRomanized);
    EXPECT_EQ(Lyrics().romanized(), Lyrics());
}

TEST(Romanize, recognisesUrduLetters)
{
    struct Case
    {
        const char *text;
        bool expected;
    };
    // The Arabic greeting has none of the letters that mark Urdu, so the shared script alone is
    // not enough.
    const Case cases[] = {
        {"ٹھیک", true},
        {"ڈر", true},
        {"بڑا", true},
        {"میں", true},
        {"کہے", true},
        {"مرحبا", false},
        {"hello", false},
        {"दिल", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Romanize::isUrdu(u8(c.text)), c.expected);
    }
}
