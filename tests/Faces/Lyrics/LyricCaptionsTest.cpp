/*
 * Exercises the caption pipeline from word widths to rows, from rows to placed slots, and from a
 * time to how one word looks. Widths are handed in by hand, in ems, so the layout results can be
 * worked out on paper and need no fonts. The partition test covers the choice of breaks alone; the
 * layout tests add the number of rows, positions, symbols, emphasis and reading direction. The
 * last test leaves layout aside and follows a single timed word through its rise, hold and rest.
 */
#include "Faces/Lyrics/LyricCaptions.h"

#include <gtest/gtest.h>

namespace {

using namespace LyricStage;
using namespace LyricStage::Captions;

// Starts are one apart, in list order; symbol and weight keep their defaults until a test sets
// them.
QList<Word> plainWords(const QStringList &texts, bool minorAt = false, int minor = -1)
{
    QList<Word> words;
    for (int i = 0; i < texts.size(); ++i) {
        Word word;
        word.text = texts.at(i);
        word.start = i;
        word.isMinor = minorAt && i == minor;
        words.append(word);
    }
    return words;
}

TEST(LyricCaptions, partitionPicksTheCheapestBreaks)
{
    struct Case
    {
        const char *name;
        QList<double> widths;
        QList<bool> minor;
        int rows;
        QList<WordRange> expected;
    } cases[] = {
        {"one row", {2, 2, 2}, {}, 1, {{0, 3}}},
        {"four even words split in two", {2, 2, 2, 2}, {}, 2, {{0, 2}, {2, 4}}},
        {"ties keep the earlier break", {1, 1, 1, 1, 1}, {}, 2, {{0, 2}, {2, 5}}},
        {"a row does not end on a minor word",
         {1, 1, 1, 1, 1},
         {false, true, false, false, false},
         2,
         {{0, 3}, {3, 5}}},
        {"three words may leave one alone", {2, 2, 4.5}, {}, 2, {{0, 2}, {2, 3}}},
        {"ties keep the shorter first row", {1, 2, 1}, {}, 2, {{0, 1}, {1, 3}}},
        {"three rows of two", {2, 2, 2, 2, 2, 2}, {}, 3, {{0, 2}, {2, 4}, {4, 6}}},
        {"two words asked for three rows", {2, 2}, {}, 3, {{0, 1}, {1, 2}, {2, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty minor list marks no word as minor, and rows left without words come back as
        // empty ranges such as {2, 2}. With a gap of 0.34, the lone last word makes rows of 4.34
        // and 4.5, more even than 2 and 6.84.
        EXPECT_EQ(partition(c.widths, c.minor, WordGap, c.rows, 7.4), c.expected);
    }
}

TEST(LyricCaptions, layoutPlacesRowsAroundTheCentre)
{
    // Four boxes of 2 em: 9.02 em in all, so two rows of 4.34 em.
    const QList<Word> words = plainWords({"aa", "bb", "cc", "dd"});
    const LineLayout four = layout({0, 4}, words, {2, 2, 2, 2}, 7.4);
    EXPECT_EQ(four.rowCount, 2);
    EXPECT_DOUBLE_EQ(four.maxRowWidth, 4.34);
    EXPECT_DOUBLE_EQ(four.scaleRatio, 0.106);
    EXPECT_DOUBLE_EQ(four.totalHeightEm, 2.48);
    ASSERT_EQ(four.wordSlots.size(), 4);
    // A slot's x is the centre of its box, measured from the middle of the row: -4.34 / 2 + 2 / 2
    // = -1.17. Two rows share 2.48 em, 1.24 each, so their centres lie 0.62 above and below the
    // middle.
    EXPECT_DOUBLE_EQ(four.wordSlots[0].x, -1.17);
    EXPECT_DOUBLE_EQ(four.wordSlots[0].y, -0.62);
    EXPECT_DOUBLE_EQ(four.wordSlots[3].x, 1.17);
    EXPECT_DOUBLE_EQ(four.wordSlots[3].y, 0.62);

    // One or two words stay on one row however wide; three to six never
    // take three rows.
    EXPECT_EQ(layout({0, 2}, words, {20, 20}, 7.4).rowCount, 1);
    const QList<Word> six = plainWords({"a", "b", "c", "d", "e", "f"});
    // Each word here is wider than the 7.4 passed in, and the line still stops at two rows.
    EXPECT_EQ(layout({0, 6}, six, {9, 9, 9, 9, 9, 9}, 7.4).rowCount, 2);
    const QList<Word> seven = plainWords({"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(layout({0, 7}, seven, {3, 3, 3, 3, 3, 3, 3}, 7.4).rowCount, 3);

    // Wrong counts give the empty layout.
    EXPECT_EQ(layout({0, 4}, words, {2, 2}, 7.4), LineLayout());
    EXPECT_EQ(layout({0, 0}, words, {}, 7.4), LineLayout());
}

TEST(LyricCaptions, aSymbolWidensItsWordAndEmphasisScales)
{
    QList<Word> words = plainWords({"love", "song"});
    words[0].symbol = QStringLiteral("heart.fill");
    words[1].weight = 1;
    const LineLayout line = layout({0, 2}, words, {2, 2}, 7.4);
    EXPECT_DOUBLE_EQ(line.wordSlots[0].iconWidth, 0.76);
    EXPECT_DOUBLE_EQ(line.wordSlots[1].emphasis, 1.05);
    // Emphasis widens the box as well, 2 * 1.05 = 2.1, so the row leaves room for the enlarged
    // word.
    EXPECT_DOUBLE_EQ(line.wordSlots[1].wordWidth, 2.1);
    EXPECT_DOUBLE_EQ(line.maxRowWidth, 2 + 0.76 + 0.34 + 2.1);
}

TEST(LyricCaptions, rightToLeftRowsRunRightToLeft)
{
    const QList<Word> hebrew = plainWords({"שלום", "עולם", "יפה"});
    const LineLayout line = layout({0, 3}, hebrew, {2, 2, 2}, 7.4);
    ASSERT_EQ(line.wordSlots.size(), 3);
    EXPECT_GT(line.wordSlots[0].x, line.wordSlots[1].x);
    EXPECT_GT(line.wordSlots[1].x, line.wordSlots[2].x);

    const QList<Word> latin = plainWords({"one", "two", "three"});
    // Each row lists word indices from left to right, so Latin words keep their order.
    EXPECT_EQ(visualRows({{0, 3}}, latin), (QList<QList<int>>{{0, 1, 2}}));
}

TEST(LyricCaptions, aWordRisesSettlesAndRelaxes)
{
    Lyrics lyrics;
    lyrics.lines.append({0, 10, {{"Hello ", 1, 2.5}, {"world ", 3, 4}}, false});
    Score score(lyrics);
    score.words[0].weight = 0.5; // the worked example's word
    // A word starts to move 0.06 ahead of its own start.
    const double onset = score.words[0].start - 0.06;

    const WordMotion before = motion(score, 0, onset - 0.01, false);
    EXPECT_EQ(before.alpha, 0);
    EXPECT_DOUBLE_EQ(before.yOffset, 0.38);
    EXPECT_DOUBLE_EQ(before.scale, 0.9);
    EXPECT_DOUBLE_EQ(motion(score, 0, onset - 0.01, true).scale, 1);

    // Halfway through its rise the word has already passed its line and full size, heading for the
    // settled -0.03875 and 1.053.
    const WordMotion rising = motion(score, 0, onset + 0.23, false);
    EXPECT_NEAR(rising.progress, 0.5, 1e-4);
    EXPECT_NEAR(rising.yOffset, -0.0158, 1e-4);
    EXPECT_NEAR(rising.scale, 1.0389, 1e-4);
    EXPECT_NEAR(rising.sharpAlpha, 0.9305, 1e-4);
    EXPECT_NEAR(rising.softAlpha, 0.5898, 1e-4);
    EXPECT_NEAR(rising.alpha, 1, 1e-9);

    // With the first word starting at 1 this is 2.14, still ahead of the second word's onset at
    // 2.94, so nothing has begun to relax.
    const WordMotion settled = motion(score, 0, onset + 1.2, false);
    EXPECT_NEAR(settled.yOffset, -0.03875, 1e-4);
    EXPECT_NEAR(settled.scale, 1.053, 1e-4);
    EXPECT_NEAR(settled.softAlpha, 0, 1e-9);

    // Once the next word of the line begins, it relaxes to its rest level.
    const WordMotion relaxed = motion(score, 0, 3 - 0.06 + 0.4, false);
    EXPECT_NEAR(relaxed.hold, 0, 1e-9);
    EXPECT_NEAR(relaxed.alpha, 0.6, 1e-9);
    // With the last argument true the rest level is 0.62 instead of 0.6, just as the scale above
    // stays at 1 before the onset.
    EXPECT_NEAR(motion(score, 0, 3 + 1, true).alpha, 0.62, 1e-9);
    // The last word of a line holds.
    EXPECT_DOUBLE_EQ(motion(score, 1, 20, false).hold, 1);
}

} // namespace
