/*
 * Checks how polled readings become rows in a JobStore and how those rows end. A tick queues a
 * reading for each source that is due, and the dispatch runs the reader and then hands the result
 * back. The Fixture replaces clock, readers and dispatch, so a test sets the values, ticks and
 * delivers by hand, and can stop or switch off a source while a reading is still out. The last
 * tests use the built-in dispatch and real threads instead.
 */
#include "Sources/SystemSources.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"

#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using Reading = BatterySource::Reading;

namespace {

// Readings wait here until the test delivers them.
struct ManualDispatch
{
    // Pairs of work and done, in the order in which they were queued.
    QList<QPair<std::function<void()>, std::function<void()>>> pending;

    SystemSources::Dispatch function()
    {
        // The returned function points back to this object, which must therefore stay in place for
        // as long as the sources may dispatch.
        return [this](std::function<void()> work, std::function<void()> done) {
            pending.append({std::move(work), std::move(done)});
        };
    }
    void deliverAll()
    {
        // Taking the list first means that anything queued during delivery waits for the next call
        // and does not change the list being walked.
        const auto batch = std::exchange(pending, {});
        for (const auto &[work, done] : batch) {
            // The reader runs here and not at the tick, so a test may still change a value, or a
            // count may still stand unchanged, until delivery.
            work();
            done();
        }
    }
};

// The detail is a fixed word, which lets a test tell whether ending a job kept or cleared it.
Job job(const QString &id, const QString &title, const QDateTime &started)
{
    Job job;
    job.id = id;
    job.title = title;
    job.detail = QStringLiteral("detail");
    job.started = started;
    return job;
}

// Every source reads what the test last set; reads are counted.
struct Fixture
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    JobStore store;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    ManualDispatch dispatch;

    std::optional<Reading> battery;
    std::optional<QList<Job>> timeMachine;
    TerminalSource::Reading terminal;
    DownloadsSource::Reading downloads;
    XcodeBuildSource::Reading xcode;
    RenderSource::Sample render;
    // Calls per reader, counted when the reading is delivered. A missing name reads as 0.
    QHash<QString, int> reads;
    // The threshold last passed to the terminal reader, which shows how the setting was
    // understood.
    double lastThreshold = 0;

    // Declared last so that it is destroyed first, while the store, defaults, clock and dispatch
    // it was built with still exist.
    std::unique_ptr<SystemSources> sources;

    Fixture()
    {
        SystemSources::Readers readers;
        // The comma counts the call and then returns a copy of the member as it is at that moment.
        // The readers hold this, so the Fixture must not move.
        readers.battery = [this] { return ++reads["battery"], battery; };
        readers.timeMachine = [this] { return ++reads["timeMachine"], timeMachine; };
        readers.terminal = [this](const QDateTime &, double threshold) {
            lastThreshold = threshold;
            return ++reads["terminal"], terminal;
        };
        readers.downloads = [this](const QDateTime &) { return ++reads["downloads"], downloads; };
        readers.xcode = [this] { return ++reads["xcode"], xcode; };
        readers.render = [this] { return ++reads["render"], render; };
        sources = std::make_unique<SystemSources>(store,
                                                  defaults,
                                                  readers,
                                                  clock,
                                                  dispatch.function());
    }

    // One tick of the timer, with every reading arriving at once.
    void tick()
    {
        // The clock moves before the tick, so a row that ends in this tick has the same end time
        // as f.clock.now() afterwards.
        clock.advance(3000);
        sources->tick();
        dispatch.deliverAll();
    }
    // Returns a copy, so a test can keep a row and compare it with a later state. Empty when no
    // row has the id.
    std::optional<Job> stored(const QString &id) const
    {
        for (const Job &job : store.jobs()) {
            if (job.id == id)
                return job;
        }
        return std::nullopt;
    }
};

} // namespace

TEST(SystemSources, startsOnceAndStopsOnce)
{
    Fixture f;
    // Stopping before any start must do no harm.
    f.sources->stop();
    EXPECT_FALSE(f.sources->isRunning());
    f.sources->start();
    f.sources->start();
    EXPECT_TRUE(f.sources->isRunning());
    EXPECT_EQ(f.sources->ticks(), 1) << "a second start neither ticks nor restarts";
    // The first tick comes with start() itself. Downloads are missing because the permission for
    // them is not set in these defaults.
    EXPECT_EQ(f.sources->inFlight(),
              (QSet<QString>{"battery", "timeMachine", "terminal", "xcode", "render"}));
    f.dispatch.deliverAll();
    EXPECT_TRUE(f.sources->inFlight().isEmpty());
    f.sources->stop();
    EXPECT_FALSE(f.sources->isRunning());
}

TEST(SystemSources, timeMachineIsAskedEveryFifthTick)
{
    Fixture f;
    f.sources->start();
    f.dispatch.deliverAll();
    // start() was tick 1, so these are ticks 2 to 6.
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ(f.reads["timeMachine"], 2) << "ticks 1 and 6";
    EXPECT_EQ(f.reads["battery"], 6);

    // Ticks count while it is off.
    f.defaults.setBool("watch.timeMachine", false);
    // Ticks 7 to 11. Tick 11 would have been the next to ask, but the switch is off.
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ(f.sources->ticks(), 11);
    EXPECT_EQ(f.reads["timeMachine"], 2);
    f.defaults.setString("watch.timeMachine", "off");
    // The source is on again, but it waits for its place in the count and is not asked at once.
    f.tick();
    EXPECT_EQ(f.reads["timeMachine"], 2) << "tick 12";
    f.tick();
    f.tick();
    f.tick();
    f.tick();
    EXPECT_EQ(f.reads["timeMachine"], 3) << "not a Boolean: on; asked at tick 16";

    f.sources->stop();
    f.sources->start();
    f.dispatch.deliverAll();
    EXPECT_EQ(f.reads["timeMachine"], 4) << "a new start asks at its first tick";
}

TEST(SystemSources, batteryChargeKeepsItsStartAndEndsByThePlug)
{
    struct Case
    {
        const char *name;
        std::optional<Reading> last;
        bool removed;
        double progress;
    };
    // The reading's fields are percent, charging, plugged in, minutes to full and, in the fourth
    // case, running down. Every last reading has stopped charging, and the plug decides: plugged
    // in leaves a finished row, anything else removes it.
    const Case cases[] = {
        {"reaches 100 % plugged in", Reading{100, false, true, -1}, false, 1.0},
        {"stops below 100 % plugged in", Reading{93, false, true, -1}, false, 0.93},
        {"unplugged while charging", Reading{90, false, false, -1}, true, 0},
        {"running down on a charger too weak to keep up",
         Reading{90, false, true, -1, true},
         true,
         0},
        {"battery unreadable", std::nullopt, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // 90 minutes left is what gives the text "1 h 30 min to full".
        f.battery = Reading{50, true, true, 90};
        f.sources->start();
        f.dispatch.deliverAll();
        // The clock stands still during start and delivery, so this is the start time the row must
        // keep through later readings.
        const QDateTime first = f.clock.now();
        ASSERT_TRUE(f.stored("battery"));
        EXPECT_EQ(f.stored("battery")->detail, "1 h 30 min to full");

        QSignalSpy changed(&f.store, &JobStore::changed);
        // The clock has moved, but the reading has not, so the store must not signal a change.
        f.tick();
        EXPECT_EQ(changed.count(), 0) << "an equal reading makes no store call";
        // A new percentage updates the existing row and must not replace it, or the start time
        // would jump.
        f.battery = Reading{51, true, true, 88};
        f.tick();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(f.stored("battery")->started, first);

        f.battery = c.last;
        f.tick();
        const std::optional<Job> row = f.stored("battery");
        // The row is empty exactly when the case expects removal, and then there is nothing
        // further to compare.
        EXPECT_EQ(!row, c.removed);
        if (!row)
            continue;
        // The charge ended by itself: the row stays, quiet and without the time left, and its
        // progress is the last percentage, such as 93 as 0.93.
        EXPECT_EQ(row->state, Job::State::Done);
        EXPECT_TRUE(row->quiet);
        EXPECT_FALSE(row->detail);
        EXPECT_EQ(row->progress, c.progress);
        EXPECT_EQ(row->ended, f.clock.now());
        EXPECT_EQ(row->started, first);
    }
}

TEST(SystemSources, terminalCommandsFinishOrLeave)
{
    Fixture f;
    const QDateTime t0 = f.clock.now().addSecs(-100);
    f.terminal.jobs = {job("pid:1:1", "make", t0), job("pid:2:2", "cargo build", t0)};
    // The reading carries two lists: jobs are the commands worth showing, alive are the processes
    // that still exist. Comparing them tells an ended command from one that merely stopped
    // counting.
    f.terminal.alive = {"pid:1:1", "pid:2:2"};
    f.sources->start();
    f.dispatch.deliverAll();
    EXPECT_EQ(f.lastThreshold, 30);
    ASSERT_EQ(f.store.jobs().size(), 2);

    // make's process ends; cargo still runs but no longer counts.
    f.terminal.jobs = {};
    f.terminal.alive = {"pid:2:2"};
    f.tick();
    // Both left the job list, but only make also left the alive list. It is kept as finished,
    // while cargo is dropped without a trace.
    ASSERT_EQ(f.store.jobs().size(), 1);
    const Job row = f.store.jobs().first();
    EXPECT_EQ(row.id, "pid:1:1");
    EXPECT_EQ(row.state, Job::State::Finished);
    EXPECT_EQ(row.title, "make");
    EXPECT_EQ(row.detail, "detail");
    EXPECT_EQ(row.ended, f.clock.now());

    // A negative threshold is not used; the default of 30 takes its place. The setting is read
    // again at each tick, so no restart is needed.
    f.defaults.setDouble("terminalThreshold", -5);
    f.tick();
    EXPECT_EQ(f.lastThreshold, 30);
    f.defaults.setDouble("terminalThreshold", 120);
    f.tick();
    EXPECT_EQ(f.lastThreshold, 120);
}

TEST(SystemSources, aShellStatusFinishesWhenItsShellHasEnded)
{
    Fixture f;
    QStringList asked;
    QStringList ended;
    // The Fixture's readers do not answer for ended commands, so this test builds its own sources
    // on the same store. The Fixture's own are never started.
    SystemSources::Readers readers;
    readers.battery = [] { return std::optional<Reading>(); };
    readers.timeMachine = [] { return std::optional<QList<Job>>(); };
    readers.terminal = [](const QDateTime &, double) { return TerminalSource::Reading{}; };
    readers.downloads = [](const QDateTime &) { return DownloadsSource::Reading{}; };
    readers.xcode = [] { return XcodeBuildSource::Reading{}; };
    readers.render = [] { return RenderSource::Sample{}; };
    // Records which ids were asked about, then answers with the list the test has set.
    readers.endedCommands = [&](const QStringList &ids) { return asked = ids, ended; };
    SystemSources sources(f.store, f.defaults, readers, f.clock, f.dispatch.function());
    Job status = job("cmd:40:7", "deploying", f.clock.now());
    // These two rows go straight into the store, so they come from outside the polled sources.
    f.store.update(status);
    Job agent = job("claude:1", "writing", f.clock.now());
    f.store.update(agent);
    sources.start();
    f.dispatch.deliverAll();
    // Only the id that starts with "cmd:" is passed on. The other row is left alone throughout.
    EXPECT_EQ(asked, QStringList{"cmd:40:7"});
    EXPECT_EQ(f.stored("cmd:40:7")->state, Job::State::Running);

    ended = {"cmd:40:7"};
    f.clock.advance(3000);
    sources.tick();
    f.dispatch.deliverAll();
    EXPECT_EQ(f.stored("cmd:40:7")->state, Job::State::Finished);
    EXPECT_EQ(f.stored("cmd:40:7")->ended, f.clock.now());
    EXPECT_EQ(f.stored("claude:1")->state, Job::State::Running);

    // Nothing left to ask about: the process table is not read for it.
    asked.clear();
    f.clock.advance(3000);
    sources.tick();
    f.dispatch.deliverAll();
    EXPECT_TRUE(asked.isEmpty());
}

TEST(SystemSources, downloadsCompleteOrVanish)
{
    Fixture f;
    // Set before start(), since the permission as it stands at the start decides whether the
    // folder is read.
    f.defaults.setBool("downloadsAllowed", true);
    Job report = job("download:report.pdf.part", "report.pdf", f.clock.now());
    report.progress = 0.5;
    f.downloads.jobs = {report, job("download:a.iso.part", "a.iso", f.clock.now())};
    f.sources->start();
    f.dispatch.deliverAll();
    ASSERT_EQ(f.store.jobs().size(), 2);

    // No download is left, and the second list holds the names now in the folder. report.pdf is
    // among them and so is complete; a.iso is not and vanishes.
    f.downloads = {{}, {"report.pdf", "other.txt"}};
    f.tick();
    ASSERT_EQ(f.store.jobs().size(), 1);
    const Job row = f.store.jobs().first();
    EXPECT_EQ(row.id, "download:report.pdf.part");
    // Progress was 0.5 in the last reading, so the 1.0 is set on completion. Unlike a full
    // battery, this row is not quiet.
    EXPECT_EQ(row.state, Job::State::Done);
    EXPECT_EQ(row.progress, 1.0);
    EXPECT_FALSE(row.detail);
    EXPECT_FALSE(row.quiet);

    // Without the permission at start, the folder is never read.
    Fixture off;
    off.sources->start();
    off.tick();
    EXPECT_EQ(off.reads["downloads"], 0);
}

TEST(SystemSources, buildsAndRendersFinishUnchanged)
{
    Fixture f;
    f.xcode = {true, QStringLiteral("MyApp"), std::nullopt};
    const RenderSource::ProcessID blender{10, f.clock.now().addSecs(-3600)};
    // The first sample is only the baseline for the render; the two in the loop below make the
    // rates.
    f.render = {{{"Blender", {{blender, 0}}}}, {}, f.clock.now(), std::chrono::seconds(0)};
    f.sources->start();
    f.dispatch.deliverAll();
    for (int i = 1; i <= 2; ++i) {
        // Each step adds 3 processor seconds in 3 s, a rate of 1.0. Two such intervals are needed
        // before the render has a row. The sample's time is set 3 s ahead because f.tick() then
        // moves the clock by as much.
        f.render = {{{"Blender", {{blender, 3.0 * i}}}},
                    {},
                    f.clock.now().addSecs(3),
                    std::chrono::seconds(3 * i)};
        f.tick();
    }
    const QList<Job> running = f.store.jobs();
    ASSERT_EQ(running.size(), 2);

    f.xcode = {};
    f.render = {{}, {}, f.clock.now().addSecs(3), std::chrono::seconds(9)};
    f.tick();
    // A render ends after two quiet intervals. Only the monotonic time is moved for the second,
    // and that is enough to make the sample a later one.
    f.render.monotonic = std::chrono::seconds(12);
    f.tick();
    ASSERT_EQ(f.store.jobs().size(), 2);
    for (const Job &before : running) {
        // Apart from state and end time, each row must equal its running form. The expected end is
        // the clock after the second empty tick, for the build as well as the render.
        Job expected = before;
        expected.state = Job::State::Finished;
        expected.ended = f.clock.now();
        EXPECT_EQ(f.stored(before.id), expected);
    }
}

TEST(SystemSources, unreadableBackupStatusKeepsTheRow)
{
    Fixture f;
    f.timeMachine = QList<Job>{job("timemachine", "Time Machine", f.clock.now())};
    f.sources->start();
    f.dispatch.deliverAll();
    const std::optional<Job> before = f.stored("timemachine");
    ASSERT_TRUE(before);

    f.timeMachine = std::nullopt;
    // Five ticks are needed because this source is asked at ticks 1, 6 and 11 only.
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ(f.stored("timemachine"), before);

    // An empty list is an answer, that no backup runs, and ends the row. No value means that
    // nothing is known, and changes nothing.
    f.timeMachine = QList<Job>{};
    for (int i = 0; i < 5; ++i)
        f.tick();
    const std::optional<Job> row = f.stored("timemachine");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, Job::State::Finished);
    EXPECT_TRUE(row->quiet);
    EXPECT_FALSE(row->detail);
}

TEST(SystemSources, switchingASourceOffDropsItsRowsAndReadings)
{
    Fixture f;
    f.terminal.jobs = {job("pid:1:1", "make", f.clock.now()),
                       job("pid:2:2", "npm test", f.clock.now())};
    f.sources->start();
    f.dispatch.deliverAll();
    // The alive list stays empty in this test, so a command missing from the jobs counts as ended.
    f.terminal.jobs = {job("pid:2:2", "npm test", f.clock.now())};
    f.tick();
    ASSERT_EQ(f.store.jobs().size(), 2) << "one running, one finished";

    // A reading in flight when the switch goes off is dropped on arrival.
    f.terminal.jobs = {job("pid:3:3", "go test", f.clock.now())};
    // Ticks without delivering, which f.tick() would do, to leave the reading on its way.
    f.sources->tick();
    f.defaults.setBool("watch.terminal", false);
    f.dispatch.deliverAll();
    EXPECT_FALSE(f.stored("pid:3:3"));
    // The late reading is ignored as a whole: it neither adds its new job nor ends npm test, which
    // it no longer lists.
    EXPECT_EQ(f.store.jobs().size(), 2);

    f.tick();
    EXPECT_TRUE(f.store.jobs().isEmpty()) << "running and finished rows go at the next tick";

    f.defaults.setBool("watch.terminal", true);
    f.tick();
    EXPECT_TRUE(f.stored("pid:3:3"));
}

TEST(SystemSources, stopKeepsFinishedRowsAndDropsLateReadings)
{
    Fixture f;
    f.terminal.jobs = {job("pid:1:1", "make", f.clock.now()),
                       job("pid:2:2", "npm test", f.clock.now())};
    f.battery = Reading{50, true, true, -1};
    f.sources->start();
    f.dispatch.deliverAll();
    f.terminal.jobs = {job("pid:2:2", "npm test", f.clock.now())};
    f.tick();
    // One finished command, one running command and the battery.
    ASSERT_EQ(f.store.jobs().size(), 3);

    // A reading is on its way when polling stops and starts again.
    f.terminal.jobs = {job("pid:2:2", "npm test", f.clock.now()),
                       job("pid:4:4", "late", f.clock.now())};
    f.sources->tick();
    f.sources->stop();
    // Stopping removes the running rows, as nobody would update them any more, and keeps what has
    // finished.
    ASSERT_EQ(f.store.jobs().size(), 1);
    EXPECT_EQ(f.store.jobs().first().id, "pid:1:1");
    EXPECT_EQ(f.store.jobs().first().state, Job::State::Finished);

    f.sources->start();
    EXPECT_EQ(f.reads["terminal"], 2) << "not asked again while its reading is out";
    f.dispatch.deliverAll();
    EXPECT_FALSE(f.stored("pid:4:4")) << "the late reading was dropped";
    EXPECT_FALSE(f.stored("battery")) << "the battery's reading was late too";

    f.tick();
    EXPECT_TRUE(f.stored("pid:4:4"));
    EXPECT_TRUE(f.stored("battery"));
    // Two readings before the stop, the late one and this tick's. Asking again at the restart
    // would have made five.
    EXPECT_EQ(f.reads["terminal"], 4);
}

TEST(SystemSources, evictedFinishedRowsAreForgottenAtTheNextFinishedRow)
{
    JobStore store;
    SystemSources::Tracked tracked;
    const QDateTime t0(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Tracked is driven directly here: it compares the jobs of one reading with those of the last
    // and gives the missing ones the end state and time passed in.
    tracked.reconcile({job("a", "a", t0), job("b", "b", t0)}, store, Job::State::Finished, t0);
    tracked.reconcile({job("b", "b", t0)}, store, Job::State::Finished, t0);
    EXPECT_EQ(tracked.finished, QSet<QString>{"a"});

    // The row leaves the store behind the back of Tracked, which still remembers its id.
    store.clearFinished();
    EXPECT_EQ(tracked.finished, QSet<QString>{"a"}) << "kept until the next finished row";
    // b finishes now, and on that occasion the ids whose rows have gone are dropped, so the set
    // does not grow for ever.
    tracked.reconcile({}, store, Job::State::Finished, t0);
    EXPECT_EQ(tracked.finished, QSet<QString>{"b"});

    // With true, the finished row of b leaves the store as well.
    tracked.clear(store, true);
    EXPECT_TRUE(store.jobs().isEmpty());
    EXPECT_TRUE(tracked.finished.isEmpty());
}

namespace {

// Readers that each call `each` and find nothing.
SystemSources::Readers readersCalling(const std::function<void()> &each)
{
    SystemSources::Readers readers;
    // The callback is captured by value, because the parameter is only a reference and the readers
    // are called after this function has returned.
    readers.battery = [each] { return each(), std::optional<Reading>(); };
    readers.timeMachine = [each] { return each(), std::optional<QList<Job>>(); };
    readers.terminal = [each](const QDateTime &, double) {
        return each(), TerminalSource::Reading{};
    };
    readers.downloads = [each](const QDateTime &) { return each(), DownloadsSource::Reading{}; };
    readers.xcode = [each] { return each(), XcodeBuildSource::Reading{}; };
    readers.render = [each] { return each(), RenderSource::Sample{}; };
    return readers;
}

} // namespace

TEST(SystemSources, backgroundReadingsArriveOnTheMainThread)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    JobStore store;
    Qt::HANDLE mainThread = QThread::currentThreadId();
    // Atomic because the readers write it from other threads.
    std::atomic<bool> offMain = true;
    const auto check = [&] {
        if (QThread::currentThreadId() == mainThread)
            offMain = false;
    };
    SystemSources::Readers readers = readersCalling(check);
    // One reader must find something, so that there is a row to show that a result reached the
    // store.
    readers.battery = [&] { return check(), std::optional<Reading>(Reading{40, true, true, -1}); };
    const ManualClock clock(QDateTime::currentDateTimeUtc());
    // Without a dispatch argument the sources use their own, which runs the readers on background
    // threads.
    SystemSources sources(store, defaults, readers, clock);
    sources.start();
    // The wait also runs the event loop of this thread, without which results sent to it could not
    // arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sources.inFlight().isEmpty(); }, 5000));
    EXPECT_TRUE(offMain);
    ASSERT_EQ(store.jobs().size(), 1);
    EXPECT_EQ(store.jobs().first().id, "battery");
    sources.stop();
}

TEST(SystemSources, readersShareAFewPooledThreads)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    JobStore store;
    QMutex mutex;
    QSet<Qt::HANDLE> threads;
    // Slow enough that the sources of one tick overlap.
    const SystemSources::Readers readers = readersCalling([&] {
        // The sleep is outside the lock. Inside it, the readers would wait for each other and
        // could not overlap.
        QThread::msleep(30);
        const QMutexLocker lock(&mutex);
        threads.insert(QThread::currentThreadId());
    });
    const ManualClock clock(QDateTime::currentDateTimeUtc());
    SystemSources sources(store, defaults, readers, clock);
    sources.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.inFlight().isEmpty(); }, 5000));
    sources.stop();
    const QMutexLocker lock(&mutex);
    // How many threads the pool really starts depends on timing, so only the limits are checked.
    EXPECT_GE(threads.size(), 1);
    EXPECT_LE(threads.size(), SystemSources::PoolThreads);
}
