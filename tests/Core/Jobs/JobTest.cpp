/*
 * Checks how a job is turned into text for its state and its times, how states map to raw names
 * and back, and how a list of jobs is reduced to one tint. Jobs come from a single helper with a
 * fixed start, and the current time is passed in as an offset from that start, so no expectation
 * depends on the clock.
 */
#include "Core/Jobs/Job.h"
#include "Core/Jobs/AwayTint.h"

#include "Support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QDateTime s_start(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc());

// Leaves the end unset; the time test assigns it afterwards where a case needs one.
Job job(const QString &id, JobState state, bool quiet = false)
{
    Job made;
    made.id = id;
    made.title = QStringLiteral("Title");
    made.state = state;
    made.started = s_start;
    made.quiet = quiet;
    return made;
}

} // namespace

// Values are cut, not rounded, so 3599.99 is still `59m 59s`. From an hour on the minutes take two
// digits and the seconds vanish: 3600 + 300 + 59 gives `1h 05m`. Hours are not folded into days,
// and negative or not-a-number input falls back to zero.
TEST(Job, elapsedTextRule)
{
    struct Case
    {
        const char *name;
        double seconds;
        const char *expected;
    };
    const Case cases[] = {
        {"zero", 0, "0s"},
        {"fractions are truncated", 59.9, "59s"},
        {"a whole minute shows its seconds", 60, "1m 0s"},
        {"minutes and seconds are unpadded", 303, "5m 3s"},
        {"last second under an hour", 3599.99, "59m 59s"},
        {"an hour pads its minutes", 3600, "1h 00m"},
        {"seconds are dropped past an hour", 3600 + 5 * 60 + 59, "1h 05m"},
        {"hours keep counting past a day", 26 * 3600, "26h 00m"},
        {"negative is zero", -5, "0s"},
        {"not a number is zero", std::nan(""), "0s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elapsedText(c.seconds), QString::fromUtf8(c.expected));
    }
}

// The charging words hang on the exact id `battery`, not on a prefix: `battery:x` reads like any
// other job. A failed battery job keeps the common word.
TEST(Job, stateTextNamesEachStateAndTheBatteryDiffers)
{
    struct Case
    {
        const char *id;
        JobState state;
        const char *expected;
    };
    const Case cases[] = {
        {"cmd:a", JobState::Running, "Running"},
        {"cmd:a", JobState::NeedsYou, "Needs you"},
        {"cmd:a", JobState::Done, "Done"},
        {"cmd:a", JobState::Failed, "Failed"},
        {"cmd:a", JobState::Finished, "Finished"},
        {"battery", JobState::Running, "Charging"},
        {"battery", JobState::Done, "Charged"},
        {"battery", JobState::Failed, "Failed"},
        {"battery:x", JobState::Running, "Running"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + rawValue(c.state).toStdString());
        EXPECT_EQ(job(QString::fromLatin1(c.id), c.state).stateText(),
                  QString::fromUtf8(c.expected));
    }
}

// Unfinished jobs measure from the start to the time passed in. Ended ones measure from start to
// end and ignore that time, so 125 s reads `took 2m 5s` even when asked at 999 s. There is no text
// without an end or below one full second, which also covers an end before the start.
TEST(Job, timeTextCountsWhileRunningAndTellsTheDurationOnceFinished)
{
    struct Case
    {
        const char *name;
        JobState state;
        std::optional<qint64> endedAfterMs;
        qint64 nowAfterMs;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"running counts to now", JobState::Running, std::nullopt, 65'000, QStringLiteral("1m 5s")},
        {"needs you counts to now", JobState::NeedsYou, std::nullopt, 3'000, QStringLiteral("3s")},
        {"running with a clock behind the start",
         JobState::Running,
         std::nullopt,
         -4'000,
         QStringLiteral("0s")},
        {"done tells how long it took",
         JobState::Done,
         125'000,
         999'000,
         QStringLiteral("took 2m 5s")},
        {"exactly one second counts", JobState::Failed, 1'000, 5'000, QStringLiteral("took 1s")},
        {"half a second is too short", JobState::Done, 500, 5'000, std::nullopt},
        {"finished without an end", JobState::Finished, std::nullopt, 5'000, std::nullopt},
        {"ended before it started", JobState::Done, -3'000, 5'000, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Job j = job(QStringLiteral("cmd:a"), c.state);
        // An empty optional must leave `ended` unset rather than equal to the start, or the case
        // without an end would test a zero duration instead.
        if (c.endedAfterMs)
            j.ended = s_start.addMSecs(*c.endedAfterMs);
        EXPECT_EQ(j.timeText(s_start.addMSecs(c.nowAfterMs)), c.expected);
    }
}

// Raw names are matched exactly, including case, and an unknown name gives an empty optional
// rather than some default state. The loop lists the states by hand, so a new state is covered
// only once it is added here.
TEST(Job, stateRawValuesRoundTrip)
{
    for (JobState state : {JobState::Running,
                           JobState::NeedsYou,
                           JobState::Done,
                           JobState::Failed,
                           JobState::Finished})
        EXPECT_EQ(jobStateNamed(rawValue(state)), state);
    EXPECT_EQ(rawValue(JobState::NeedsYou), QStringLiteral("needsYou"));
    EXPECT_EQ(jobStateNamed(QStringLiteral("needs-you")), std::nullopt);
    EXPECT_EQ(jobStateNamed(QStringLiteral("Running")), std::nullopt);
}

// The ranking is needs you, failed, finished, done, then calm, and running jobs add nothing. The
// three cases that compare ranks put the weaker job first, so taking the first job's state would
// fail them. Quiet jobs are left out before ranking, even when theirs is the strongest state.
TEST(AwayTint, strongestStateOfTheJobsThatAreNotQuiet)
{
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        AwayTint expected;
    };
    const Case cases[] = {
        {"no jobs", {}, AwayTint::Calm},
        {"only running", {job("cmd:a", JobState::Running)}, AwayTint::Calm},
        {"only quiet jobs",
         {job("battery", JobState::Done, true), job("cmd:b", JobState::NeedsYou, true)},
         AwayTint::Calm},
        {"needs you outranks failed",
         {job("cmd:a", JobState::Failed), job("cmd:b", JobState::NeedsYou)},
         AwayTint::NeedsYou},
        {"failed outranks finished",
         {job("cmd:a", JobState::Finished), job("cmd:b", JobState::Failed)},
         AwayTint::Failed},
        {"finished outranks done",
         {job("cmd:a", JobState::Done), job("cmd:b", JobState::Finished)},
         AwayTint::Finished},
        {"done alone",
         {job("cmd:a", JobState::Done), job("cmd:b", JobState::Running)},
         AwayTint::Done},
        {"a quiet needs-you is skipped",
         {job("cmd:a", JobState::Done), job("cmd:b", JobState::NeedsYou, true)},
         AwayTint::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(awayTint(c.jobs), c.expected);
    }
}
