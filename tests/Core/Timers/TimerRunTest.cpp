/*
 * Checks a timer run as a plain value: its state is a mode, a length in minutes, the seconds
 * banked before the last start, and the start moment while it runs. The moment to look at is
 * passed in, and the clock text, the label and the shout follow from it, so nothing here waits or
 * reads a real clock. Pomodoro results also need the plan, because the same elapsed time falls
 * into another phase when the lengths change. The last tests cover the stored JSON and the plan
 * read from settings.
 */
#include "Core/Timers/TimerRun.h"
#include "Core/Settings/Defaults.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime t0(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());
// Minutes of focus, break and long break. One cycle is 4 × 25 + 3 × 5 + 15 = 130 minutes, or 7800
// s, which the offsets below build on.
const TimerRun::Pomodoro plan{25, 5, 15};

TimerRun running(TimerRun::Mode mode, int minutes = 5)
{
    TimerRun run;
    run.mode = mode;
    run.minutes = minutes;
    run.start(t0);
    return run;
}

TEST(TimerRunTest, ClockText)
{
    struct Case
    {
        double seconds;
        bool up;
        const char *text;
    };
    // With up set, a started second counts as whole, so 299.5 reads 5:00; without it the text
    // rounds down. A value a fraction of a millisecond short of a full second, such as 59.9995,
    // must still read as that second. Negative and NaN input reads 0:00.
    const Case cases[] = {
        {300, true, "5:00"},
        {299.5, true, "5:00"},
        {299, true, "4:59"},
        {0, true, "0:00"},
        {-5, false, "0:00"},
        {59.9995, false, "1:00"},
        {3599.9995, false, "1:00:00"},
        {3909, false, "1:05:09"},
        {9, false, "0:09"},
        {3600, true, "1:00:00"},
        {std::nan(""), true, "0:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimerRun::clock(c.seconds, c.up), QString::fromUtf8(c.text));
    }
}

TEST(TimerRunTest, TimeLabelAndShoutAtMoments)
{
    // These runs have no start moment, so their elapsed time is the banked part alone: the paused
    // stopwatch reads 0:12 even when looked at 50 s later.
    TimerRun reset;
    TimerRun hour;
    hour.minutes = 60;
    TimerRun paused;
    paused.mode = TimerRun::Mode::Stopwatch;
    paused.banked = 12;
    TimerRun pausedAfterEnd;
    pausedAfterEnd.banked = 400;
    TimerRun pausedPomodoro;
    pausedPomodoro.mode = TimerRun::Mode::Pomodoro;
    pausedPomodoro.banked = 6900;

    struct Case
    {
        const char *name;
        TimerRun run;
        double at;
        const char *time;
        const char *label;
        bool shouts;
    };
    // A finished timer keeps shouting, while a pomodoro shouts for the first ten seconds after a
    // change: at 1509.9 s but no longer at 1510 s. The very start of a run is no change and stays
    // silent, and so does a paused pomodoro. The long break begins at 6900 s, after four focus
    // phases (6000 s) and three breaks (900 s).
    const Case cases[] = {
        {"default", reset, 0, "5:00", "5 min timer", false},
        {"hour", hour, 0, "1:00:00", "60 min timer", false},
        {"half second", running(TimerRun::Mode::Timer), 0.5, "5:00", "5 min timer", false},
        {"one second", running(TimerRun::Mode::Timer), 1, "4:59", "5 min timer", false},
        {"at end", running(TimerRun::Mode::Timer), 300, "0:00", "Time's up", true},
        {"past end", running(TimerRun::Mode::Timer), 900, "0:00", "Time's up", true},
        {"paused after end", pausedAfterEnd, 0, "0:00", "Time's up", true},
        {"stopwatch paused", paused, 50, "0:12", "Paused", false},
        {"stopwatch", running(TimerRun::Mode::Stopwatch), 59.9995, "1:00", "Stopwatch", false},
        {"pomodoro start",
         running(TimerRun::Mode::Pomodoro),
         0,
         "25:00",
         "Focus · round 1 of 4",
         false},
        {"pomodoro 5 s", running(TimerRun::Mode::Pomodoro), 5, "24:55", "Focus · round 1 of 4", false},
        {"first break", running(TimerRun::Mode::Pomodoro), 1500, "5:00", "Break · round 1 of 4", true},
        {"break 9 s", running(TimerRun::Mode::Pomodoro), 1509.9, "4:51", "Break · round 1 of 4", true},
        {"break 10 s", running(TimerRun::Mode::Pomodoro), 1510, "4:50", "Break · round 1 of 4", false},
        {"long break",
         running(TimerRun::Mode::Pomodoro),
         6900,
         "15:00",
         "Long break · round 4 of 4",
         true},
        {"next cycle", running(TimerRun::Mode::Pomodoro), 7800, "25:00", "Focus · round 1 of 4", true},
        {"pomodoro paused", pausedPomodoro, 0, "15:00", "Long break · round 4 of 4 · paused", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cast drops part of a millisecond: 59.9995 s becomes 59999 ms, and the stopwatch must
        // still show 1:00.
        const QDateTime at = t0.addMSecs(qint64(c.at * 1000));
        EXPECT_EQ(c.run.time(at, plan), QString::fromUtf8(c.time));
        EXPECT_EQ(c.run.label(at, plan), QString::fromUtf8(c.label));
        EXPECT_EQ(c.run.shouts(at, plan), c.shouts);
    }
}

TEST(TimerRunTest, StartKeepsSinceAndEndFollowsBank)
{
    TimerRun run = running(TimerRun::Mode::Timer);
    // A second start on a running timer must not move the start moment, or the time already run
    // would be lost.
    run.start(t0.addSecs(50));
    EXPECT_EQ(run.since, t0);
    EXPECT_EQ(run.end(), t0.addSecs(300));
    // Banked seconds shorten what is left: 300 - 100 puts the end 200 s after the start. Without a
    // start moment, or for a stopwatch, there is no end.
    run.banked = 100;
    EXPECT_EQ(run.end(), t0.addSecs(200));
    run.since.reset();
    EXPECT_FALSE(run.end());
    EXPECT_FALSE(running(TimerRun::Mode::Stopwatch).end());
}

TEST(TimerRunTest, PomodoroChangesCoverOneCycle)
{
    const QList<TimerRun::Change> changes = TimerRun::pomodoroChanges(0, 8, plan);
    // Focus and break ends alternate, so odd entries lead back to focus. The last one, 7800,
    // closes the long break and with it the cycle.
    const double offsets[] = {1500, 1800, 3300, 3600, 5100, 5400, 6900, 7800};
    ASSERT_EQ(changes.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(changes[i].offset, offsets[i]);
        EXPECT_EQ(changes[i].focus, i % 2 == 1);
    }
    // On a boundary, that boundary is past; later ones roll into the next cycle.
    const QList<TimerRun::Change> later = TimerRun::pomodoroChanges(7800, 2, plan);
    ASSERT_EQ(later.size(), 2);
    // Offsets count from the elapsed time passed in, so this is 1500 and not 9300.
    EXPECT_DOUBLE_EQ(later[0].offset, 1500);
    EXPECT_TRUE(TimerRun::pomodoroChanges(0, 0, plan).isEmpty());
}

TEST(TimerRunTest, Replan)
{
    TimerRun run = running(TimerRun::Mode::Pomodoro);
    // 20 minutes into round 2's focus, focus shortened to 15 minutes.
    const QDateTime at = t0.addSecs(1800 + 1200);
    run.replan(plan, {15, 5, 15}, at);
    // In the new plan round 2's focus starts at 900 + 300 = 1200 s and lasts 900 s. The 1200 s
    // already spent there do not fit, so the position is held one second before the phase's end:
    // 1200 + 899 = 2099.
    EXPECT_DOUBLE_EQ(run.banked, 2099);
    // The new position is all in the bank, so the start moment has to move to now; keeping the old
    // one would count the elapsed time twice.
    EXPECT_EQ(run.since, at);

    // Ten minutes into the long break, lengthened to 30: the clock reads 20:00.
    TimerRun longBreak = running(TimerRun::Mode::Pomodoro);
    const QDateTime later = t0.addSecs(6900 + 600);
    longBreak.replan(plan, {25, 5, 30}, later);
    EXPECT_EQ(longBreak.time(later, {25, 5, 30}), u"20:00"_qs);

    TimerRun stopwatch = running(TimerRun::Mode::Stopwatch);
    TimerRun resetPomodoro;
    resetPomodoro.mode = TimerRun::Mode::Pomodoro;
    // Neither has a pomodoro position to carry over: one is in another mode, the other has not
    // started.
    for (TimerRun unchanged : {stopwatch, resetPomodoro}) {
        const TimerRun before = unchanged;
        unchanged.replan(plan, {15, 5, 15}, at);
        EXPECT_EQ(unchanged, before);
    }
    TimerRun same = running(TimerRun::Mode::Pomodoro);
    same.replan(plan, plan, at);
    // An equal plan must leave the start moment alone instead of banking the elapsed time.
    EXPECT_EQ(same.since, t0);
}

TEST(TimerRunTest, JsonRoundTripAndRejection)
{
    TimerRun run = running(TimerRun::Mode::Pomodoro, 25);
    run.banked = 12.5;
    const std::optional<TimerRun> back = TimerRun::decoded(run.encoded());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, run);
    // The stored date counts from 2001.
    EXPECT_TRUE(run.encoded().contains("\"since\":730987200"));

    struct Case
    {
        const char *json;
        bool accepted;
    };
    // Unknown members are ignored and a null start means not running. A missing member, a wrong
    // type, fractional minutes or a date out of range rejects the whole text; no field is replaced
    // by a default.
    const Case cases[] = {
        {R"({"mode":"timer","minutes":5,"banked":0})", true},
        {R"({"mode":"stopwatch","minutes":5,"banked":3,"since":null,"extra":1})", true},
        {R"({"mode":"egg","minutes":5,"banked":0})", false},
        {R"({"mode":"timer","banked":0})", false},
        {R"({"mode":"timer","minutes":"5","banked":0})", false},
        {R"({"mode":"timer","minutes":5,"banked":0,"since":"now"})", false},
        {R"({"mode":"timer","minutes":5,"banked":0,"since":1e300})", false},
        {R"({"mode":"timer","minutes":2.5,"banked":0})", false},
        {R"([1,2])", false},
        {"not json", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TimerRun::decoded(QByteArray(c.json)).has_value(), c.accepted);
    }
    EXPECT_FALSE(TimerRun::decoded(R"({"mode":"timer","minutes":5,"banked":0})")->since);
}

TEST(TimerRunTest, SavedPlanReadsSettingsWithFallbacks)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    EXPECT_EQ(TimerRun::Pomodoro::saved(defaults), plan);
    // Zero and negative lengths count as unset and give way to the standard 5 and 15, while the
    // valid 40 is kept.
    defaults.setInteger(TimerRun::FocusKey, 40);
    defaults.setInteger(TimerRun::BreakKey, 0);
    defaults.setInteger(TimerRun::LongBreakKey, -3);
    EXPECT_EQ(TimerRun::Pomodoro::saved(defaults), (TimerRun::Pomodoro{40, 5, 15}));
}

} // namespace
