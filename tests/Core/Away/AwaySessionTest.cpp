/*
 * Drives an away session through begin, changes to the jobs or the clock, and then either a return
 * or a permanent display. The session reads the same job store, settings and hand-moved clock that
 * the tests write to, so each case fixes exact times and no test waits. What is checked is which
 * jobs survive each step, what the summary holds and whether the lock signal fires. Each test
 * builds its own rig, and the lock test builds one per case, so nothing carries over.
 */
#include "Core/Away/AwaySession.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Member order matters: the settings need the folder path, the session needs the three members
// before it, and the spy needs the session. Destruction runs in reverse, so the session goes
// before what it refers to.
struct Rig
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    JobStore jobs;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 0), QTimeZone::utc())};
    AwaySession away{jobs, defaults, clock};
    QSignalSpy lockDue{&away, &AwaySession::lockDue};

    // The id acts as the key, so adding "cmd:build" a second time with another state changes that
    // job instead of making a second one.
    void add(const QString &id, JobState state, std::optional<QDateTime> ended = {})
    {
        Job job;
        job.id = id;
        job.title = id;
        job.state = state;
        job.started = clock.now().addSecs(-3600);
        job.ended = ended;
        jobs.update(job);
    }
    QStringList ids(const QList<Job> &list) const
    {
        QStringList result;
        for (const Job &job : list)
            result.append(job.id);
        // Sorted so that comparisons do not depend on the order in which the store or the summary
        // lists jobs.
        result.sort();
        return result;
    }
    void advance(qint64 seconds) { clock.advance(seconds * 1000); }
};

} // namespace

TEST(AwaySession, theSummaryListsWhatChangedWhileAway)
{
    Rig rig;
    // The clock stands at 9:00 and the session begins with 5 minutes idle, so the last input was
    // at 8:55. This job ended at 8:50 and is dropped as seen; the next ended at 8:59 and stays.
    rig.add("cmd:seen", JobState::Done, rig.clock.now().addSecs(-600));
    rig.add("cmd:after-last-input", JobState::Done, rig.clock.now().addSecs(-60));
    rig.add("cmd:build", JobState::Running);
    rig.add("cmd:waiting", JobState::NeedsYou);
    QSignalSpy returned(&rig.away, &AwaySession::returned);

    rig.away.begin(minutes(5));
    EXPECT_TRUE(rig.away.isAway());
    EXPECT_EQ(rig.ids(rig.jobs.jobs()),
              (QStringList{"cmd:after-last-input", "cmd:build", "cmd:waiting"}))
        << "a job that ended while the user was still there was seen";

    rig.advance(120);
    rig.add("cmd:build", JobState::Done, rig.clock.now());
    rig.add("cmd:new", JobState::Failed, rig.clock.now());
    const QList<Job> summary = rig.away.end();

    // "cmd:after-last-input" is missing here because it had already finished before the session
    // began, yet it is cleared from the store below.
    EXPECT_EQ(rig.ids(summary), (QStringList{"cmd:build", "cmd:new"}));
    EXPECT_EQ(rig.ids(rig.away.lastSummary()), rig.ids(summary));
    ASSERT_EQ(returned.count(), 1);
    EXPECT_EQ(rig.ids(returned.at(0).at(0).value<QList<Job>>()), rig.ids(summary));
    EXPECT_EQ(rig.ids(rig.jobs.jobs()), (QStringList{"cmd:waiting"}))
        << "finished jobs are cleared on return";
    EXPECT_FALSE(rig.away.isAway());
}

TEST(AwaySession, aPermanentDisplayGivesNoSummaryAndNoLock)
{
    Rig rig;
    rig.defaults.setInteger("lockAfterMinutes", 10);
    rig.add("cmd:old", JobState::Done, rig.clock.now().addSecs(-600));
    // The last input lies at 8:40 and the old job ended at 8:50, so beginning does not clear it.
    rig.away.begin(minutes(20));
    // Replaced in place by the permanent display: only its opening is told.
    rig.away.permanentShown();
    EXPECT_FALSE(rig.away.isLockArmed());
    EXPECT_FALSE(rig.away.isAway());
    // Ten minutes pass, the full lock delay, so only the permanent display can be what holds the
    // lock back.
    rig.advance(600);
    rig.away.lockTimeUp();
    EXPECT_EQ(rig.lockDue.count(), 0);
    EXPECT_EQ(rig.ids(rig.jobs.jobs()), QStringList{"cmd:old"});

    rig.away.permanentEnded();
    EXPECT_TRUE(rig.jobs.jobs().isEmpty());
    EXPECT_TRUE(rig.away.lastSummary().isEmpty());
}

TEST(AwaySession, theScheduledLockComesAfterMinutesOfDisplay)
{
    struct Case
    {
        const char *name;
        qint64 minutesAtOpen;
        std::optional<qint64> minutesAtFire; // changed while the display shows
        qint64 shownSeconds;
        bool armed;
        bool due;
    };
    const Case cases[] = {
        {"off by default", 0, std::nullopt, 3600, false, false},
        {"ten minutes: locks at ten", 10, std::nullopt, 600, true, true},
        {"fired early: no lock", 10, std::nullopt, 599, true, false},
        {"raised meanwhile: skipped", 10, 20, 600, true, false},
        {"switched off meanwhile: skipped", 10, 0, 600, true, false},
        {"negative is off", -5, std::nullopt, 3600, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.defaults.setInteger("lockAfterMinutes", c.minutesAtOpen);
        rig.away.begin(seconds(0));
        // Arming depends on the setting at opening alone: 10 arms, 0 and -5 do not.
        EXPECT_EQ(rig.away.isLockArmed(), c.armed);
        if (c.minutesAtFire)
            rig.defaults.setInteger("lockAfterMinutes", *c.minutesAtFire);
        rig.advance(c.shownSeconds);
        // Called by hand, so the session has to compare the clock with the setting itself. With 10
        // minutes, 600 seconds is due and 599 is not; raised to 20, it would take 1200.
        rig.away.lockTimeUp();
        EXPECT_EQ(rig.lockDue.count(), c.due ? 1 : 0);
        EXPECT_FALSE(rig.away.isLockArmed()) << "armed again only by the next opening";
    }
}

TEST(AwaySession, returningDisarmsTheLock)
{
    Rig rig;
    rig.defaults.setInteger("lockAfterMinutes", 10);
    rig.away.begin(seconds(0));
    rig.advance(300);
    rig.away.end();
    EXPECT_FALSE(rig.away.isLockArmed());
    // 900 seconds have now passed since the opening, beyond the 600 of the setting, so a lock
    // still armed would fire here.
    rig.advance(600);
    rig.away.lockTimeUp();
    EXPECT_EQ(rig.lockDue.count(), 0);
}
