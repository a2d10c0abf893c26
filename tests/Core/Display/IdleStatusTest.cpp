/*
 * Builds the one-line status about jobs and the idle start, and tells whether the idle start is
 * live. Jobs decide the line first; without any that count, the idle settings, a pause and the
 * power source do. Whether it is live depends on the settings and the time alone, so a line about
 * jobs can go with either answer.
 */
#include "Core/Display/IdleStatus.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/QtPrinters.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed moment, 14:00 UTC, so that pauses can be set just before or after it.
const QDateTime s_now(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::utc());

// The title doubles as the id, so jobs within one case need different titles.
Job job(const QString &title, JobState state)
{
    Job job;
    job.id = title;
    job.title = title;
    job.state = state;
    return job;
}

// pausedUntil holds seconds since the epoch as a double, while Qt counts in milliseconds.
double seconds(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

TEST(IdleStatus, linePicksJobsFirstThenTheIdleStart)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const IdleStatus idle;
    struct Case
    {
        const char *name;
        QList<Job> jobs;
        IdleStatus status;
        QString line;
        bool live;
    };
    // Each variant is a copy that differs in the fields set below it. Some build on others:
    // allowed starts from battery, and pausedButOff from paused.
    IdleStatus off = idle;
    off.autoStart = false;
    IdleStatus battery = idle;
    battery.onCharger = false;
    IdleStatus allowed = battery;
    allowed.alsoOnBattery = true;
    allowed.idleMinutes = 15;
    IdleStatus paused = idle;
    paused.pausedUntil = seconds(s_now.addSecs(3600));
    IdleStatus pauseOver = idle;
    pauseOver.pausedUntil = seconds(s_now.addSecs(-1));
    IdleStatus pausedButOff = paused;
    pausedButOff.autoStart = false;

    // The pause ends at 15:00 in UTC, the zone s_now carries. The time is formatted through the
    // locale because its exact spelling can change with the locale data.
    const QString threePm = QStringLiteral("Paused until ")
                            + us.toString(QTime(15, 0), QLocale::ShortFormat);
    // Jobs that need you come before running ones, and both before the idle start; being off comes
    // before a pause. One job is named by its title, several are counted: with Render and Test
    // running and Build waiting, the line is "Build needs you". Done, Failed and Finished jobs are
    // left out.
    const Case cases[] = {
        {"no jobs on mains", {}, idle, "Idle start after 5 min", true},
        {"on battery", {}, battery, "Idle start paused on battery", false},
        {"allowed on battery", {}, allowed, "Idle start after 15 min", true},
        {"off", {}, off, "Idle start off", false},
        {"paused an hour", {}, paused, threePm, false},
        {"pause ran out", {}, pauseOver, "Idle start after 5 min", true},
        {"off wins over a pause", {}, pausedButOff, "Idle start off", false},
        {"needs you wins over running",
         {job("Render", JobState::Running),
          job("Build", JobState::NeedsYou),
          job("Test", JobState::Running)},
         idle,
         "Build needs you",
         true},
        {"several need you",
         {job("A", JobState::NeedsYou), job("B", JobState::NeedsYou)},
         idle,
         "2 jobs need you",
         true},
        {"one running", {job("Render", JobState::Running)}, off, "Render running", false},
        {"several running",
         {job("A", JobState::Running), job("B", JobState::Running), job("C", JobState::Running)},
         idle,
         "3 jobs running",
         true},
        {"ended jobs do not count",
         {job("A", JobState::Done), job("B", JobState::Failed), job("C", JobState::Finished)},
         battery,
         "Idle start paused on battery",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status.line(c.jobs, s_now, us), c.line);
        EXPECT_EQ(c.status.isLive(s_now), c.live);
    }
}

TEST(IdleStatus, readsTheRegisteredDefaultsWhenNothingIsStored)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    // The registered defaults must agree with the initial values of IdleStatus, or a fresh install
    // would behave differently from a default object. The second argument says whether the charger
    // is connected.
    EXPECT_EQ(IdleStatus::read(defaults, true), IdleStatus());
    defaults.setInteger(QStringLiteral("idleMinutes"), 7);
    defaults.setBool(QStringLiteral("alsoOnBattery"), true);
    // The charger is off here, so the line gives the minutes only because alsoOnBattery was
    // stored; otherwise it would say that the idle start is paused on battery.
    EXPECT_EQ(IdleStatus::read(defaults, false).line(s_now),
              QStringLiteral("Idle start after 7 min"));
}
