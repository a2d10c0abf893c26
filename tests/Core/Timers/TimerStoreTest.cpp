/*
 * Drives the timer store through starts, pauses, suspends and relaunches with clocks moved by
 * hand. The store saves its run in the settings, arms sleeps on the continuous clock and reports
 * through two callbacks, which the fixture collects in lists. A test changes the clocks first and
 * then has the sleeps look again, which is when alerts and finished jobs arrive. A new store over
 * the same settings stands for a relaunch of the app.
 */
#include "Core/Timers/TimerStore.h"
#include "Core/Settings/Defaults.h"

#include "Support/ManualClock.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const QDateTime t0(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());

// The wall clock and the continuous clock move together; a suspend moves
// both without giving the sleeps a chance to look.
class TimerStoreTest : public ::testing::Test
{
protected:
    TimerStoreTest()
        : clock(t0)
    {}

    // The boot time is handed over as a function, so the store sees later changes to it. Nothing
    // is armed here: a test has to call start() or schedule() itself.
    std::unique_ptr<TimerStore> makeStore()
    {
        auto store = std::make_unique<TimerStore>(defaults, clock, [this] { return boot; });
        store->setOnFinish([this](const Job &job) { jobs.append(job); });
        store->setPost(
            [this](const QString &id, const QString &title) { posted.append(id + u' ' + title); });
        return store;
    }

    // Both clocks have to move before the recheck, since a sleep that looks earlier would still
    // find its due time ahead.
    void advance(seconds by)
    {
        clock.advance(duration_cast<milliseconds>(by).count());
        boot += by;
        ContinuousSleep::recheckAll();
    }

    // Members are built in this order, and the settings need the directory's path, so the
    // directory comes first.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock;
    // A start away from zero shows that due times are counted from now: a five-minute timer is due
    // in 300 s, not at 3900 s.
    nanoseconds boot = hours(1);
    QList<Job> jobs;
    QStringList posted;
};

TEST_F(TimerStoreTest, CountdownAnnouncesAndHandsOverItsJob)
{
    auto store = makeStore();
    store->start();
    ASSERT_EQ(store->pending().size(), 1);
    EXPECT_EQ(store->pending()[0],
              (TimerStore::Pending{u"timer-0"_qs, u"Time's up · 5 min timer"_qs, seconds(300)}));
    EXPECT_TRUE(TimerRun::decoded(defaults.data(TimerRun::Key))->isRunning());

    // Stops one second short to show that nothing fires early; the next second reaches the end
    // exactly.
    advance(seconds(299));
    EXPECT_TRUE(jobs.isEmpty());
    advance(seconds(1));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, u"timer:countdown"_qs);
    EXPECT_EQ(jobs[0].title, u"5 min timer"_qs);
    EXPECT_EQ(jobs[0].detail, u"Time's up"_qs);
    EXPECT_EQ(jobs[0].state, JobState::Done);
    EXPECT_EQ(jobs[0].started, t0);
    EXPECT_EQ(jobs[0].ended, t0.addSecs(300));
    EXPECT_EQ(posted, QStringList{u"timer-0 Time's up · 5 min timer"_qs});
    // The run stays running and finished until the user resets it.
    EXPECT_TRUE(store->run().isFinished(clock.now()));
}

TEST_F(TimerStoreTest, PauseAndResumeMoveTheEnd)
{
    auto store = makeStore();
    store->start();
    advance(seconds(100));
    store->pause();
    EXPECT_TRUE(store->pending().isEmpty());
    EXPECT_FALSE(store->finishArmed());
    EXPECT_DOUBLE_EQ(store->run().banked, 100);

    advance(seconds(1000));
    EXPECT_TRUE(jobs.isEmpty());
    const QDateTime t1 = clock.now();
    store->start();
    ASSERT_EQ(store->pending().size(), 1);
    // The 1000 paused seconds do not count: 300 - 100 leaves 200.
    EXPECT_EQ(store->pending()[0].due, seconds(200));
    advance(seconds(200));
    ASSERT_EQ(jobs.size(), 1);
    // The job's start is set back by the banked 100 s, so start and end still lie 300 s apart,
    // with the pause left out.
    EXPECT_EQ(jobs[0].started, t1.addSecs(-100));
    EXPECT_EQ(jobs[0].ended, t1.addSecs(200));
}

TEST_F(TimerStoreTest, ResetCancelsAndChoosingOnlyWhileReset)
{
    auto store = makeStore();
    store->start();
    // While a run is active both choices must be ignored, otherwise the armed end would no longer
    // match the mode and length.
    store->choose(TimerRun::Mode::Stopwatch);
    store->chooseMinutes(25);
    EXPECT_EQ(store->run().mode, TimerRun::Mode::Timer);
    EXPECT_EQ(store->run().minutes, 5);
    store->reset();
    advance(seconds(600));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(posted.isEmpty());

    store->choose(TimerRun::Mode::Stopwatch);
    store->start();
    // A stopwatch has no end, so there is nothing to announce.
    EXPECT_TRUE(store->pending().isEmpty());
    EXPECT_EQ(TimerRun::decoded(defaults.data(TimerRun::Key))->mode, TimerRun::Mode::Stopwatch);
}

TEST_F(TimerStoreTest, SleepThroughTheEndFiresOnResume)
{
    auto store = makeStore();
    store->start();
    // Suspended for an hour: nothing ran, the continuous clock kept counting.
    clock.advance(3600 * 1000);
    boot += hours(1);
    EXPECT_TRUE(jobs.isEmpty());
    ContinuousSleep::recheckAll();
    // One recheck long after the end gives one job and one alert, however late it comes.
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(TimerStoreTest, RestartRearmsWhatIsAheadOnly)
{
    // This store is gone at the end of the statement; what the next one knows comes from the
    // settings.
    makeStore()->start();
    clock.advance(120 * 1000);
    {
        // The block ends this store before the later advance, whose recheck could otherwise fire
        // its sleep and add a job.
        auto relaunched = makeStore();
        EXPECT_TRUE(relaunched->pending().isEmpty()); // creating schedules nothing
        relaunched->schedule();
        ASSERT_EQ(relaunched->pending().size(), 1);
        // The wall clock alone has moved, so the rest comes from the saved start moment: 300 - 120
        // = 180.
        EXPECT_EQ(relaunched->pending()[0].due, seconds(180));
    }
    // Relaunched after the end: no request, no job, the face says time's up.
    clock.advance(600 * 1000);
    auto late = makeStore();
    late->schedule();
    EXPECT_TRUE(late->pending().isEmpty());
    EXPECT_FALSE(late->finishArmed());
    advance(seconds(600));
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_EQ(late->run().label(clock.now(), late->plan()), u"Time's up"_qs);
}

TEST_F(TimerStoreTest, UndecodableStoredRunIsKeptUntilAStart)
{
    defaults.setData(TimerRun::Key, "{broken");
    auto store = makeStore();
    store->schedule();
    EXPECT_TRUE(store->run().isReset());
    EXPECT_TRUE(store->pending().isEmpty());
    // Loading and scheduling must not overwrite bytes that could not be read; the start below
    // replaces them.
    EXPECT_EQ(defaults.data(TimerRun::Key), QByteArray("{broken"));
    store->start();
    EXPECT_TRUE(TimerRun::decoded(defaults.data(TimerRun::Key)));
}

TEST_F(TimerStoreTest, PomodoroArmsEightChangesAndKeepsGoing)
{
    defaults.setData(TimerRun::Key, R"({"mode":"pomodoro","minutes":5,"banked":0})");
    auto store = makeStore();
    store->start();
    const QList<TimerStore::Pending> pending = store->pending();
    ASSERT_EQ(pending.size(), 8);
    const int offsets[] = {1500, 1800, 3300, 3600, 5100, 5400, 6900, 7800};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pending[i].id, TimerStore::alertID(i));
        EXPECT_EQ(pending[i].due, seconds(offsets[i]));
        EXPECT_EQ(pending[i].title,
                  i % 2 ? u"Pomodoro · back to focus"_qs : u"Pomodoro · time for a break"_qs);
    }
    EXPECT_FALSE(store->finishArmed());
    // The offsets count from the start, so each step advances by the difference to the one before
    // and lands exactly on a change.
    for (int step = 0; step < 8; ++step)
        advance(seconds(step ? offsets[step] - offsets[step - 1] : offsets[0]));
    EXPECT_EQ(posted.size(), 8);
    // The next cycle is armed once the last change of this one is told.
    EXPECT_EQ(store->pending().size(), 8);
    EXPECT_EQ(store->pending()[0].due, seconds(1500));
}

TEST_F(TimerStoreTest, ReplanOnlyOnChangedSettings)
{
    defaults.setData(TimerRun::Key, R"({"mode":"pomodoro","minutes":5,"banked":0})");
    auto store = makeStore();
    store->start();
    advance(seconds(600));
    const QByteArray stored = defaults.data(TimerRun::Key);
    store->replan();
    // Without a changed setting the stored bytes stay identical, so the run was not moved to a new
    // start moment.
    EXPECT_EQ(defaults.data(TimerRun::Key), stored);

    defaults.setInteger(TimerRun::FocusKey, 15);
    store->replan();
    EXPECT_EQ(store->plan().focus, 15);
    ASSERT_FALSE(store->pending().isEmpty());
    // Focus now lasts 900 s and 600 of them have passed, which leaves 300 to the first break.
    EXPECT_EQ(store->pending()[0].due, seconds(300));
}

} // namespace
