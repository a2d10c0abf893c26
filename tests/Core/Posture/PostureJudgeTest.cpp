#include "Core/Posture/PostureJudge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Change = PostureJudge::Change;
using Fog = PostureJudge::Fog;
using Clear = PostureJudge::Clear;
using Learned = PostureJudge::Learned;

const PostureJudge::Baseline Upright{0.5, 0.2};

PostureSample sample(double centerY, double height, std::optional<double> openness = std::nullopt)
{
    return {centerY, height, openness};
}

// A judge that already knows the upright position.
PostureJudge judgeWithBaseline()
{
    return PostureJudge(Upright);
}

// Feeds one sample a second from `from` to `to` inclusive and returns the
// changes in order.
std::vector<Change> feed(PostureJudge &judge, const PostureSample &s, double from, double to)
{
    std::vector<Change> changes;
    for (double t = from; t <= to + 1e-9; t += 1) {
        if (const std::optional<Change> change = judge.add(s, t))
            changes.push_back(*change);
    }
    return changes;
}

TEST(PostureJudge, percentileTakesARankAndNeverAverages)
{
    const QList<double> ten{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    struct Case
    {
        QList<double> values;
        double p;
        double expected;
    } cases[] = {
        {{}, 0.5, 0},
        {{3}, 0.8, 3},
        {ten, 0.5, 6}, // 4.5 rounds away from zero
        {ten, 0.8, 8}, // 7.2 rounds to 7
        {ten, 1.0, 10},
        {ten, 0.0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(PostureJudge::percentile(c.values, c.p), c.expected);
    }
}

TEST(PostureJudge, aSampleMeasuresTheEyesItCan)
{
    const QList<QPointF> openEye{{0, 0}, {10, 0}, {5, 4}, {5, -2}};
    const QList<QPointF> tooFew{{0, 0}, {10, 0}, {5, 4}};
    const QList<QPointF> noWidth{{5, 0}, {5, 1}, {5, 4}, {5, -2}};

    const PostureSample both = PostureSample::fromFace(
        {QRectF(0.4, 0.3, 0.2, 0.4), openEye, {{0, 0}, {20, 0}, {10, 2}, {10, -2}}});
    EXPECT_DOUBLE_EQ(both.centerY, 0.5);
    EXPECT_DOUBLE_EQ(both.height, 0.4);
    ASSERT_TRUE(both.openness);
    EXPECT_DOUBLE_EQ(*both.openness, (0.6 + 0.2) / 2);

    EXPECT_DOUBLE_EQ(*PostureSample::fromFace({QRectF(), tooFew, openEye}).openness, 0.6);
    EXPECT_FALSE(PostureSample::fromFace({QRectF(), tooFew, noWidth}).openness);
}

TEST(PostureJudge, theStoredBaselineReadsOnlyTwoNumbers)
{
    const PostureJudge::Baseline base{0.42, 0.19};
    EXPECT_EQ(PostureJudge::Baseline::fromJson(base.toJson()), base);
    EXPECT_EQ(PostureJudge::Baseline::fromJson(R"({"height":1,"centerY":2,"other":"x"})"),
              (PostureJudge::Baseline{2, 1}));
    for (const char *bad : {"",
                            "[]",
                            "{}",
                            R"({"centerY":0.5})",
                            R"({"centerY":"0.5","height":1})",
                            "{\"centerY\":0.5,\"height\":",
                            "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PostureJudge::Baseline::fromJson(bad));
    }
}

TEST(PostureJudge, theTenthFaceTeachesTheMedianOfEachMeasure)
{
    PostureJudge judge;
    std::optional<Change> change;
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(change);
        // Centres rise while heights fall, so the two medians come from
        // different samples.
        change = judge.add(sample(0.40 + 0.01 * i, 0.30 - 0.01 * i), i);
        // A frame without a face counts for nothing.
        if (i < 9) {
            EXPECT_FALSE(judge.add(std::nullopt, i + 0.5));
        }
    }
    ASSERT_TRUE(change);
    const PostureJudge::Baseline learnt = std::get<Learned>(*change).baseline;
    EXPECT_DOUBLE_EQ(learnt.centerY, 0.45);
    EXPECT_DOUBLE_EQ(learnt.height, 0.26);
    EXPECT_EQ(judge.baseline(), learnt);
}

TEST(PostureJudge, aSlouchHeldFifteenSecondsFogsAndSittingUpClearsIt)
{
    PostureJudge judge = judgeWithBaseline();
    // 0.41 is slouching; 0.43 is between the bands and starts the count over.
    EXPECT_TRUE(feed(judge, sample(0.41, 0.2), 0, 14).empty());
    EXPECT_FALSE(judge.add(sample(0.43, 0.2), 14.9));
    EXPECT_TRUE(feed(judge, sample(0.5, 0.25), 15, 29).empty()); // too close counts as slouching
    EXPECT_EQ(judge.add(sample(0.5, 0.25), 30), Change(Fog{FogReason::Posture}));

    // Upright for under a second, then neutral: the count restarts.
    EXPECT_FALSE(judge.add(sample(0.47, 0.21), 31));
    EXPECT_FALSE(judge.add(sample(0.5, 0.23), 31.5));
    EXPECT_FALSE(judge.add(sample(0.47, 0.21), 32));
    EXPECT_FALSE(judge.add(sample(0.47, 0.21), 32.9));
    EXPECT_EQ(judge.add(sample(0.47, 0.21), 33), Change(Clear{true}));
    EXPECT_FALSE(judge.fog());
}

TEST(PostureJudge, aFaceAwayMoreThanTenSecondsClearsWithoutAChime)
{
    PostureJudge judge = judgeWithBaseline();
    feed(judge, sample(0.3, 0.2), 0, 15);
    ASSERT_EQ(judge.fog(), FogReason::Posture);

    EXPECT_FALSE(judge.add(std::nullopt, 20));
    // 10.0 s after the last face is still present.
    EXPECT_FALSE(judge.add(sample(0.3, 0.2), 25));
    EXPECT_EQ(judge.fog(), FogReason::Posture);
    // 10.01 s after it resets, and the same call still judges its sample.
    EXPECT_EQ(judge.add(sample(0.3, 0.2), 35.01), Change(Clear{false}));
    EXPECT_FALSE(judge.fog());
    EXPECT_EQ(judge.baseline(), Upright);
}

// Steady open eyes with a blink every `blinkEvery` samples, one a second.
std::vector<Change> stare(PostureJudge &judge, double from, double to, int blinkEvery = 0)
{
    std::vector<Change> changes;
    int n = 0;
    for (double t = from; t <= to + 1e-9; t += 1, ++n) {
        const bool blink = blinkEvery > 0 && n > 10 && n % blinkEvery == 0;
        const double openness = blink ? 0.1 : 0.3;
        if (const std::optional<Change> change = judge.add(sample(0.5, 0.2, openness), t))
            changes.push_back(*change);
    }
    return changes;
}

TEST(PostureJudge, aStareWithTooFewBlinksFogsOnceInTenMinutes)
{
    PostureJudge judge = judgeWithBaseline();
    EXPECT_TRUE(stare(judge, 0, 119).empty());
    EXPECT_EQ(judge.add(sample(0.5, 0.2, 0.3), 120), Change(Fog{FogReason::Blink}));

    // A blink clears it with the chime; the next stare waits out the spacing.
    EXPECT_EQ(judge.add(sample(0.5, 0.2, 0.1), 121), Change(Clear{true}));
    const std::vector<Change> later = stare(judge, 122, 719);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(judge.add(sample(0.5, 0.2, 0.3), 720), Change(Fog{FogReason::Blink}));

    // Without a blink it ends on the first face 30 s after it began.
    EXPECT_TRUE(stare(judge, 721, 749).empty());
    EXPECT_EQ(judge.add(sample(0.5, 0.2, 0.3), 750), Change(Clear{false}));
}

TEST(PostureJudge, blinkingOftenEnoughNeverFogs)
{
    PostureJudge judge = judgeWithBaseline();
    EXPECT_TRUE(stare(judge, 0, 600, 20).empty());
}

TEST(PostureJudge, eyesHiddenOverTenSecondsRestartTheStare)
{
    PostureJudge judge = judgeWithBaseline();
    stare(judge, 0, 100);
    // The face stays but the eyes cannot be measured for 11 s.
    for (double t = 101; t <= 111; t += 1) {
        EXPECT_FALSE(judge.add(sample(0.5, 0.2, -1), t));
    }
    EXPECT_TRUE(stare(judge, 112, 231).empty());
    EXPECT_EQ(judge.add(sample(0.5, 0.2, 0.3), 232), Change(Fog{FogReason::Blink}));
}

TEST(PostureJudge, relearningKeepsABlinkFogAndDropsAPostureFog)
{
    PostureJudge blinking = judgeWithBaseline();
    stare(blinking, 0, 120);
    ASSERT_EQ(blinking.fog(), FogReason::Blink);
    blinking.relearn();
    EXPECT_EQ(blinking.fog(), FogReason::Blink);
    // Learning first, then the 30 s limit ends it.
    const std::vector<Change> changes = stare(blinking, 121, 160);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Learned>(changes[0]));
    EXPECT_EQ(changes[1], Change(Clear{false}));

    PostureJudge slouching = judgeWithBaseline();
    feed(slouching, sample(0.3, 0.2), 0, 15);
    ASSERT_EQ(slouching.fog(), FogReason::Posture);
    slouching.relearn();
    EXPECT_FALSE(slouching.fog());
    EXPECT_FALSE(slouching.baseline());
}

} // namespace
