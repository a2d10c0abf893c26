#include "Core/Lyrics/LyricScore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace LyricStage;
using Piece = Lyrics::Piece;

constexpr double Inf = std::numeric_limits<double>::infinity();

Lyrics::Line line(QList<Piece> pieces, double start, double end, bool explicitEnd = false)
{
    return {start, end, std::move(pieces), explicitEnd};
}

// One word a line, each word `sung` long, lines at the given starts.
Lyrics song(const QList<double> &starts, double sung = 1)
{
    Lyrics lyrics;
    for (double start : starts)
        lyrics.lines.append(line({{"word ", start, start + sung}}, start, start + sung, true));
    return lyrics;
}

TEST(LyricScore, piecesBecomeStageWords)
{
    struct Case
    {
        const char *name;
        QList<Piece> pieces;
        QList<StageWord> expected;
    } cases[] = {
        {"syllables join", {{"Hel", 1, 1.2}, {"lo ", 1.2, 1.6}}, {{"Hello", 1, 1.6}}},
        {"a dash stops the joining",
         {{"Hel", 1, 1.2}, {"—", 1.2, 1.3}, {"lo ", 1.3, 1.6}},
         {{"Hel", 1, 1.2}, {"lo", 1.3, 1.6}}},
        {"trailing commas and stops go, other marks stay",
         {{"love, ", 0, {}}, {"why? ", 1, {}}, {"wait... ", 2, {}}, {"don't; ", 3, {}}},
         {{"love", 0, {}}, {"why?", 1, {}}, {"wait", 2, {}}, {"don't", 3, {}}}},
        {"punctuation only", {{", ", 0, 1}, {"... ", 1, 2}}, {}},
        {"a joined piece without an end drops the end",
         {{"Hel", 1, 1.2}, {"lo ", 1.2, {}}},
         {{"Hello", 1, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(words(c.pieces), c.expected);
    }
}

TEST(LyricScore, settlesStartsEndsAndWeights)
{
    Lyrics lyrics;
    // Line 0: a word sung before the previous one starts, then a word with a
    // 10 s gap to the line's end (capped at 4 s).
    lyrics.lines.append(line({{"one ", 5, {}}, {"two ", 4, 4.3}, {"three ", 6, {}}}, 5, 16));
    // All punctuation: no entry, so the next line is index 1.
    lyrics.lines.append(line({{"— ", 17, {}}}, 17, 18));
    // An explicit end before the word's start ends it at its start; a word
    // followed 0.05 s later lasts 0.18 s.
    lyrics.lines.append(
        line({{"the ", 20, 20.3}, {"The ", 20.05, 21.05}, {"Love ", 22, {}}}, 20, 21, true));
    const Score score(lyrics);

    ASSERT_EQ(score.words.size(), 6);
    EXPECT_EQ(score.lines, (QList<WordRange>{{0, 3}, {3, 6}}));
    EXPECT_EQ(score.texts.size(), 2);
    EXPECT_DOUBLE_EQ(score.words[1].start, 5); // raised to the previous start
    EXPECT_DOUBLE_EQ(score.words[2].end, 10);  // 6 + 4, not the line's 16
    EXPECT_DOUBLE_EQ(score.words[3].end, 20.18);
    EXPECT_DOUBLE_EQ(score.words[5].end, 22); // explicit end 21 is before its start
    EXPECT_EQ(score.words[5].line, 1);

    EXPECT_DOUBLE_EQ(score.words[3].weight, 0);
    EXPECT_TRUE(score.words[3].isMinor);              // "the" for 0.3 s
    EXPECT_NEAR(score.words[4].weight, 0.7647, 1e-3); // "The" for 1 s
    EXPECT_FALSE(score.words[4].isMinor);
    EXPECT_EQ(score.words[5].symbol, QString("heart.fill"));
}

TEST(LyricScore, weightRunsFromAThirdToOverASecond)
{
    for (const auto &[sung, weight] : {std::pair{0.35, 0.0}, {0.775, 0.5}, {1.2, 1.0}, {3.0, 1.0}}) {
        SCOPED_TRACE(sung);
        Lyrics lyrics;
        lyrics.lines.append(line({{"long ", 0, sung}}, 0, 10));
        EXPECT_NEAR(Score(lyrics).words[0].weight, weight, 1e-9);
    }
}

TEST(LyricScore, symbolsFollowTheTableAndWhatDraws)
{
    EXPECT_EQ(Symbols::symbol("Love"), QString("heart.fill"));
    EXPECT_EQ(Symbols::symbol("singin'"), QString("music.mic"));
    EXPECT_EQ(Symbols::symbol("don't"), std::nullopt);
    EXPECT_EQ(Symbols::symbol("rain", [](const QString &) { return false; }), std::nullopt);
}

TEST(LyricScore, exitsAndQuietStretches)
{
    // Line ends at 1, 11 and 16.9 (each word sung 1 s, ended explicitly).
    const Score score(song({0, 10, 15.9}));
    ASSERT_EQ(score.exits.size(), 3);
    EXPECT_DOUBLE_EQ(score.exits[0], 2.4);
    EXPECT_DOUBLE_EQ(score.exits[1], 12.4);
    EXPECT_DOUBLE_EQ(score.exits[2], 18.3);
    // 2.9 + 0.5 … 8.5 is a stretch; 12.9 … 14.4 is too short.
    ASSERT_EQ(score.quiet.size(), 3);
    EXPECT_EQ(score.quiet[0], (TimeRange{-Inf, -1.5}));
    EXPECT_DOUBLE_EQ(score.quiet[1].lower, 2.9);
    EXPECT_DOUBLE_EQ(score.quiet[1].upper, 8.5);
    EXPECT_DOUBLE_EQ(score.quiet[2].lower, 18.8);
    EXPECT_EQ(score.quiet[2].upper, Inf);

    // A gap of exactly 3 s counts; 2.9 s does not.
    EXPECT_EQ(Score(song({0, 7.4})).quiet.size(), 3);
    EXPECT_EQ(Score(song({0, 7.3})).quiet.size(), 2);
    // The next line starting early cuts the exit short.
    EXPECT_DOUBLE_EQ(Score(song({0, 0.5})).exits[0], 0.44);
}

TEST(LyricScore, currentPresenceAndAnticipation)
{
    const Score score(song({0, 10, 15.9}));
    EXPECT_EQ(score.current(-0.1, 0.06), std::nullopt);
    EXPECT_EQ(score.current(-0.06, 0.06), 0);
    EXPECT_EQ(score.current(9.95, 0.06), 1);
    EXPECT_EQ(score.current(100, 0), 2);

    EXPECT_DOUBLE_EQ(score.presence(1), 1);
    EXPECT_DOUBLE_EQ(score.presence(5), 0);
    EXPECT_GT(score.presence(3.2), 0);
    EXPECT_LT(score.presence(3.2), 1);

    // The stretch 2.9 … 8.5 ends at 8.5.
    EXPECT_EQ(score.anticipation(4.9), std::nullopt);
    EXPECT_NEAR(*score.anticipation(5.0), 0, 1e-9);
    EXPECT_DOUBLE_EQ(*score.anticipation(8.5), 1);
    EXPECT_DOUBLE_EQ(*score.anticipation(8.65), 1);
    EXPECT_EQ(score.anticipation(30), std::nullopt);
}

TEST(LyricScore, aSongWithoutWordsIsQuietThroughout)
{
    Lyrics lyrics;
    lyrics.lines.append(line({{"... ", 1, 2}}, 1, 2));
    for (const Score &score : {Score(), Score(lyrics)}) {
        EXPECT_TRUE(score.words.isEmpty());
        EXPECT_EQ(score.quiet, (QList<TimeRange>{{-Inf, Inf}}));
        EXPECT_EQ(score.presence(3), 0);
        EXPECT_EQ(score.anticipation(3), std::nullopt);
        EXPECT_EQ(score.current(3, 0), std::nullopt);
    }
}

} // namespace
