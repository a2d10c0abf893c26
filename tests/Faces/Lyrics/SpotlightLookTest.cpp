#include "Faces/Lyrics/SpotlightLook.h"

#include <gtest/gtest.h>

namespace {

using namespace LyricStage;
using LyricStage::Spotlight::cascade;
using LyricStage::Spotlight::CascadePose;

// One line of five words a second apart, then a second line.
Score score()
{
    Lyrics lyrics;
    Lyrics::Line first{0, 5, {}, true};
    for (int i = 0; i < 5; ++i)
        first.pieces.append({QStringLiteral("word "), double(i), i + 0.5});
    lyrics.lines.append(first);
    lyrics.lines.append({20, 21, {{QStringLiteral("next "), 20, 21}}, true});
    return Score(lyrics);
}

TEST(SpotlightLook, theCurrentWordSpringsUpFromBelow)
{
    const Score s = score();
    const QList<CascadePose> atOnset = cascade(s, 0, 2, 2 - 0.06, false);
    ASSERT_FALSE(atOnset.isEmpty());
    const CascadePose &now = atOnset.last();
    EXPECT_EQ(now.wordIndex, 2);
    EXPECT_DOUBLE_EQ(now.sharpAlpha, 0);
    EXPECT_DOUBLE_EQ(now.scale, 0.91);
    EXPECT_DOUBLE_EQ(now.yOffset, 0.095);

    // The first word of a line has no trail.
    EXPECT_EQ(cascade(s, 1, 5, 20.5, false).size(), 1);
    // A word outside the line gives nothing.
    EXPECT_TRUE(cascade(s, 1, 2, 20.5, false).isEmpty());
}

TEST(SpotlightLook, atMostThreeWordsRecedeAndFadeByArrivals)
{
    const Score s = score();
    const QList<CascadePose> poses = cascade(s, 0, 4, 4.3, false);
    // Words 1 to 3 may recede; word 1 has had over 2.3 arrivals and is gone.
    QList<int> words;
    for (const CascadePose &pose : poses)
        words.append(pose.wordIndex);
    EXPECT_EQ(words, (QList<int>{2, 3, 4}));
    // Older words are smaller and higher.
    EXPECT_LT(poses[0].scale, poses[1].scale);
    EXPECT_LT(poses[0].yOffset, poses[1].yOffset);
}

TEST(SpotlightLook, stillCrossFadesOnlyWithinAPhrase)
{
    const Score s = score();
    const QList<CascadePose> within = cascade(s, 0, 2, 2 - 0.06 + 0.09, true);
    ASSERT_EQ(within.size(), 2);
    EXPECT_EQ(within[0].wordIndex, 1);
    EXPECT_NEAR(within[0].sharpAlpha + within[1].sharpAlpha, 1, 1e-9);
    // The previous line left before this word's onset: it fades in alone.
    EXPECT_EQ(cascade(s, 1, 5, 20, true).size(), 1);
}

} // namespace
