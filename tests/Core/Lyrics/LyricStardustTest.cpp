#include "Core/Lyrics/LyricStardust.h"

#include <gtest/gtest.h>

namespace {

using namespace LyricStage;

// Lines of words one second apart; each word is sung 0.5 s.
Score score(const QList<QList<double>> &lines)
{
    Lyrics lyrics;
    for (const QList<double> &starts : lines) {
        Lyrics::Line line;
        line.start = starts.first();
        line.end = starts.last() + 0.5;
        line.hasExplicitEnd = true;
        for (double start : starts)
            line.pieces.append({QStringLiteral("word "), start, start + 0.5});
        lyrics.lines.append(line);
    }
    return Score(lyrics);
}

TEST(LyricStardust, theUnitHashIsFixedAndInRange)
{
    Seeded a(0);
    // SplitMix64's first output for seed 0.
    EXPECT_EQ(a.next(), 0xE220A8397B1DCDAFULL);
    const QPointF first = Stardust::scatter(0, 0);
    EXPECT_EQ(first, Stardust::scatter(0, 0));
    for (int mote = 0; mote < 200; ++mote) {
        const QPointF p = Stardust::scatter(mote, -1);
        EXPECT_GE(p.x(), 0.04);
        EXPECT_LT(p.x(), 0.96);
        EXPECT_GE(p.y(), 0.08);
        EXPECT_LT(p.y(), 0.88);
    }
    EXPECT_NE(Stardust::scatter(1, 0), Stardust::scatter(2, 0));
}

TEST(LyricStardust, linesGatherBeforeTheyAreSung)
{
    // The second line follows the first's last word closely: it gathers
    // 0.45 s after that word, but at least 0.1 s before its own.
    const Score s = score({{10, 11}, {11.6, 12}, {20, 21}});
    EXPECT_DOUBLE_EQ(Stardust::gather(s, 0), 9.25);
    EXPECT_DOUBLE_EQ(Stardust::gather(s, 1), 11.45);
    EXPECT_DOUBLE_EQ(Stardust::gather(s, 2), 19.25);

    const Score late = score({{10, 11.5}, {11.6}});
    EXPECT_DOUBLE_EQ(Stardust::gather(late, 1), 11.5);

    EXPECT_EQ(Stardust::line(s, 9), std::nullopt);
    EXPECT_EQ(Stardust::line(s, 9.25), 0);
    EXPECT_EQ(Stardust::line(s, 19.3), 2);
    EXPECT_EQ(Stardust::line(Score(), 5), std::nullopt);
}

TEST(LyricStardust, theStillVariantFadesLinesOut)
{
    const Score s = score({{10, 11}, {20, 21}});
    // Exit 11.5 + 1.4 = 12.9: the fade ends 0.25 s after it.
    EXPECT_EQ(Stardust::fadeOut(s, 0), (TimeRange{12.9, 13.15}));
    EXPECT_EQ(Stardust::textLine(s, 9.9), std::nullopt);
    EXPECT_EQ(Stardust::textLine(s, 13), 0);
    EXPECT_EQ(Stardust::textLine(s, 13.2), std::nullopt);
    EXPECT_EQ(Stardust::textLine(s, 20), 1);

    const QList<TimeRange> spans = Stardust::textSpans(s);
    ASSERT_GE(spans.size(), 4);
    EXPECT_EQ(spans[0], (TimeRange{10, 10.25}));
    EXPECT_EQ(spans[1], (TimeRange{12.9, 13.15}));
    EXPECT_EQ(spans[2], (TimeRange{10, 10.25}));
    EXPECT_EQ(spans[3], (TimeRange{10.95, 11.25}));
}

TEST(LyricStardust, movingSpansMergeWithinASecond)
{
    // Captions: a light word at 10 s moves from 9.94 to 10.75.
    Lyrics lyrics;
    lyrics.lines.append({10, 10.2, {{"a ", 10, 10.2}}, true});
    const QList<TimeRange> one = Score(lyrics).moving(false, false, false);
    ASSERT_FALSE(one.isEmpty());
    // The quiet edge before the first line (8.5 - 3.6 … 8.6) merges with it.
    EXPECT_DOUBLE_EQ(one.first().lower, 4.9);

    // The first line's exit moves until 2.31 s; the second line's word 0.99 s
    // later merges with it, 1.01 s later it does not (the span before the
    // first line is apart either way).
    const auto separate = [](double secondLine) {
        Lyrics two;
        two.lines.append({0, 0.1, {{"a ", 0, 0.1}}, true});
        two.lines.append(
            {secondLine, secondLine + 0.1, {{"a ", secondLine, secondLine + 0.1}}, true});
        return Score(two).moving(false, false, false).size();
    };
    EXPECT_EQ(separate(3.36), 2u);
    EXPECT_EQ(separate(3.38), 3u);

    EXPECT_TRUE(Score().moving(true, false, false).isEmpty());
    // Every look gives sorted, disjoint spans.
    const Score s = score({{10, 11, 12}, {14, 15}, {40, 41}});
    for (const auto &[spotlight, stardust, still] : {std::tuple{false, false, false},
                                                     {true, false, false},
                                                     {false, true, false},
                                                     {false, true, true},
                                                     {false, false, true}}) {
        const QList<TimeRange> spans = s.moving(spotlight, stardust, still);
        ASSERT_FALSE(spans.isEmpty());
        for (qsizetype i = 1; i < spans.size(); ++i)
            EXPECT_GT(spans[i].lower, spans[i - 1].upper);
    }
}

} // namespace
