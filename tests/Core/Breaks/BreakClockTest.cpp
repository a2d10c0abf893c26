#include "Core/Breaks/BreakClock.h"
#include "Core/Breaks/BreakPlan.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

static const QDateTime s_now(QDate(2025, 3, 7), QTime(10, 0));

TEST(BreakClock, nextBreakFollowsTheMergeRule)
{
    struct Case
    {
        const char *name;
        double sinceEye;
        double sinceStretch;
        bool stretchOn;
        BreakClock::Next expected;
    };
    const Case cases[] = {
        {"a tie goes to the stretch", 1190, 3590, true, {BreakKind::Stretch, 10}},
        {"promoted exactly at half an interval", 1100, 2900, true, {BreakKind::Stretch, 100}},
        {"one second short of promotion", 1100, 2899, true, {BreakKind::Eye, 100}},
        {"stretch before the next eye break", 0, 3000, true, {BreakKind::Stretch, 600}},
        {"stretch off is always eye", 1100, 9999, false, {BreakKind::Eye, 100}},
        {"overdue counts as now", 5000, 0, true, {BreakKind::Eye, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BreakPlan plan;
        plan.stretchOn = c.stretchOn;
        BreakClock clock{c.sinceEye, c.sinceStretch};
        EXPECT_EQ(clock.effectiveNext(plan, s_now), c.expected);
    }
}

TEST(BreakClock, postponementHoldsTheComputedKind)
{
    BreakClock clock{1200, 0};
    clock.postponement = BreakClock::Postponement{BreakKind::Stretch, s_now.addSecs(300), false};
    EXPECT_EQ(clock.effectiveNext(BreakPlan{}, s_now), (BreakClock::Next{BreakKind::Eye, 300}));
    // Once passed it changes nothing, though it stays stored.
    EXPECT_EQ(clock.effectiveNext(BreakPlan{}, s_now.addSecs(400)),
              (BreakClock::Next{BreakKind::Eye, 0}));
    EXPECT_TRUE(clock.postponement);
}

TEST(BreakClock, advanceCountsOrCreditsAbsence)
{
    struct Case
    {
        const char *name;
        double elapsed;
        double away;
        double counted;
        BreakClock after;
    };
    const BreakClock::Postponement later{BreakKind::Eye, s_now, false};
    const Case cases[] = {
        {"counts normally under the threshold", 5, 119, 5, {505, 1005, 705, later}},
        {"two minutes away is an eye break", 5, 120, 0, {0, 1000, 0, std::nullopt}},
        {"the stretch length away is a stretch break", 5, 300, 0, {0, 0, 0, std::nullopt}},
        {"a clock set back counts nothing", -3, 0, 0, {500, 1000, 700, later}},
        {"a long stall counts two minutes", 500, 0, 120, {620, 1120, 820, later}},
        {"a year-long jump counts two minutes", 3.2e7, 0, 120, {620, 1120, 820, later}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BreakClock clock{500, 1000, 700, later};
        EXPECT_EQ(clock.advance(c.elapsed, c.away, BreakPlan{}), c.counted);
        EXPECT_EQ(clock, c.after);
    }
}

TEST(BreakClock, longEyeBreakRaisesTheAbsenceThreshold)
{
    BreakPlan plan;
    plan.length = 200;
    plan.stretchLength = 60;
    BreakClock clock{500, 1000, 700};
    EXPECT_FALSE(clock.creditAway(199, plan));
    EXPECT_TRUE(clock.creditAway(200, plan));
    // A stretch length under the threshold makes every credit a stretch.
    EXPECT_EQ(clock, (BreakClock{0, 0, 0}));
}

TEST(BreakClock, finishKeepsWhatTheKindDoesNotReset)
{
    const BreakClock::Postponement stretchLater{BreakKind::Stretch, s_now, true};
    BreakClock skippedEye{900, 2000, 1500, stretchLater};
    skippedEye.finish(BreakKind::Eye, true);
    EXPECT_EQ(skippedEye, (BreakClock{0, 2000, 1500, stretchLater}));

    BreakClock takenStretch{900, 2000, 1500, stretchLater};
    takenStretch.finish(BreakKind::Stretch, false);
    EXPECT_EQ(takenStretch, (BreakClock{}));
}

TEST(BreakPlan, readsStoredValuesAsTheyStandButCapsALength)
{
    struct Case
    {
        const char *name;
        QString key;
        qint64 stored;
        double BreakPlan::*field;
        double expected;
    };
    const Case cases[] = {
        {"every in minutes", BreakSettings::Every, 25, &BreakPlan::every, 1500},
        {"off-choice value stays", BreakSettings::Every, 22, &BreakPlan::every, 1320},
        {"one minute", BreakSettings::Every, 1, &BreakPlan::every, 60},
        {"zero minutes", BreakSettings::Every, 0, &BreakPlan::every, 0},
        {"negative minutes", BreakSettings::StretchEvery, -5, &BreakPlan::stretchEvery, -300},
        {"two-hour stretch", BreakSettings::StretchMinutes, 120, &BreakPlan::stretchLength, 7200},
        {"zero seconds", BreakSettings::Seconds, 0, &BreakPlan::length, 0},
        {"year-long break",
         BreakSettings::StretchMinutes,
         525600,
         &BreakPlan::stretchLength,
         BreakPlan::MaxLength},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        registerAll(defaults);
        defaults.setInteger(c.key, c.stored);
        EXPECT_EQ(BreakPlan::read(defaults).*c.field, c.expected);
    }
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    EXPECT_EQ(BreakPlan::read(defaults), BreakPlan{});
}
