/*
 * Polls the machine's sources on a timer and keeps the job store in step with what they report. At
 * each tick, a source that is on and due prepares its work on the main thread, poll() dispatches
 * the reading, and the function the reading returns is applied back on the main thread. Applying
 * it mostly ends in Tracked::reconcile(), which updates, finishes or removes that source's rows.
 * m_inFlight keeps readings of one source from overlapping, and m_generation keeps a reading begun
 * before a stop() from being applied after it.
 */
#include "Sources/SystemSources.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Jobs/WatchedSource.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Core/WorkPool.h"
#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"
#include "Sources/TimeMachineSource.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

// Each key stands for its source in m_inFlight and, through isOn(), for its setting. Two sources
// under one key would make each other skip ticks.
static const QString s_battery = QStringLiteral("battery");
static const QString s_timeMachine = QStringLiteral("timeMachine");
static const QString s_terminal = QStringLiteral("terminal");
static const QString s_downloads = QStringLiteral("downloads");
static const QString s_xcode = QStringLiteral("xcode");
static const QString s_render = QStringLiteral("render");
static const QString s_commands = QStringLiteral("commands");

// Brings the store from the jobs of the last call to those in current. With A and B running and
// current holding B and C, C is added, B is written only if it changed, and A is passed to finish.
// An empty current therefore ends every running job, so a caller that could not read its source
// must not pass an empty list.
void SystemSources::Tracked::reconcile(const QList<Job> &current,
                                       JobStore &store,
                                       Job::State endsAs,
                                       const QDateTime &now,
                                       const std::function<std::optional<Job>(const Job &)> &finish)
{
    QSet<QString> ids;
    for (Job job : current) {
        ids.insert(job.id);
        const auto known = running.constFind(job.id);
        // A job keeps the start under which it was first reported.
        if (known != running.cend())
            job.started = known->started;
        // Compared after the known start is put back, so a source that reports another start for
        // the same job causes no update.
        if (known == running.cend() || *known != job) {
            store.update(job);
            running.insert(job.id, job);
        }
    }

    // Gathered first, because take() below changes the hash that this loop walks.
    QStringList vanished;
    for (auto job = running.cbegin(); job != running.cend(); ++job) {
        if (!ids.contains(job.key()))
            vanished.append(job.key());
    }
    // A hash has no fixed order; sorting makes jobs that end together reach the store in the same
    // order each time.
    std::sort(vanished.begin(), vanished.end());
    for (const QString &id : std::as_const(vanished)) {
        const Job last = running.take(id);
        // Without a finish function the job ends just as it was last reported.
        std::optional<Job> row = finish ? finish(last) : std::optional<Job>(last);
        if (!row) {
            store.remove(id);
            continue;
        }
        row->state = endsAs;
        row->ended = now;
        store.update(*row);
        // Rows the store evicted or cleared are forgotten here.
        QSet<QString> held;
        for (const Job &job : store.jobs())
            held.insert(job.id);
        // Keeps the set from growing with each job that ever finished.
        finished.intersect(held);
        finished.insert(id);
    }
}

// Takes the running rows out of the store without finishing them. With finishedToo false, the
// finished rows stay in the store and their ids stay in the set, so a later call with true can
// still remove them. Once both sets are empty, a call leaves the store alone, which lets tick()
// repeat it while a source is off.
void SystemSources::Tracked::clear(JobStore &store, bool finishedToo)
{
    for (auto job = running.cbegin(); job != running.cend(); ++job)
        store.remove(job.key());
    running.clear();
    if (!finishedToo)
        return;
    for (const QString &id : std::as_const(finished))
        store.remove(id);
    finished.clear();
}

SystemSources::Readers SystemSources::Readers::system(const BatterySource &battery,
                                                      const QString &downloadsFolder)
{
    Readers readers;
    // The terminal and render readers share one reading of the process table a tick.
    auto table = std::make_shared<ProcessTable>();
    readers.battery = [&battery] { return battery.read(); };
    readers.timeMachine = &TimeMachineSource::read;
    // The terminal and render lambdas own the table together, so it lives as long as any copy of
    // either, including one held by a reading under way.
    readers.terminal = [table](const QDateTime &now, double threshold) {
        return TerminalSource::read(*table, now, threshold);
    };
    readers.downloads = [downloadsFolder](const QDateTime &now) {
        return DownloadsSource::read(downloadsFolder, now);
    };
    readers.xcode = &XcodeBuildSource::read;
    readers.render = [table] { return RenderSource::read(*table); };
    readers.endedCommands = [](const QStringList &ids) {
        return TerminalSource::endedCommands(ids, &ProcReader::stat);
    };
    return readers;
}

// m_sources is filled before the trackers and watches are constructed, as they are declared after
// it. polledSources() may therefore capture this but must not use those members itself. Nothing is
// read until start().
SystemSources::SystemSources(JobStore &jobs,
                             const Defaults &defaults,
                             Readers readers,
                             const Clock &clock,
                             Dispatch dispatch,
                             QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_defaults(defaults)
    , m_readers(std::move(readers))
    , m_clock(clock)
    , m_dispatch(std::move(dispatch))
    , m_timer(new QTimer(this))
    , m_sources(polledSources())
{
    m_timer->setInterval(Interval);
    // The system may fire it up to a second late, so it can batch wake-ups.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &SystemSources::tick);
    // With a dispatch passed in, m_pool stays null and the destructor waits for nothing.
    if (!m_dispatch) {
        // A few threads that stay: each one started costs more than a reading.
        m_pool = new QThreadPool(this);
        m_pool->setThreadPriority(QThread::LowPriority);
        m_pool->setMaxThreadCount(PoolThreads);
        m_pool->setExpiryTimeout(-1);
        m_dispatch = [this](std::function<void()> work, std::function<void()> done) {
            dispatchInBackground(std::move(work), std::move(done));
        };
    }
}

// Blocks until the pool's readings are done, while the members still exist.
SystemSources::~SystemSources()
{
    // Readings still on their way find no poller: their watchers go with it.
    if (m_pool)
        m_pool->waitForDone();
}

void SystemSources::dispatchInBackground(std::function<void()> work, std::function<void()> done)
{
    WorkPool::run(*m_pool, this, std::move(work), std::move(done));
}

bool SystemSources::isRunning() const
{
    return m_timer->isActive();
}

// A key that names no watched source counts as on. poll() asks this for every key, including
// downloads, which has a switch of its own.
bool SystemSources::isOn(const QString &key) const
{
    const std::optional<WatchedSource> source = watchedSourceNamed(key);
    return !source || ::isOn(*source, m_defaults);
}

// Starts one reading of a source, unless its last one is still under way, and applies it when it
// arrives. A skipped tick is not made up for: the source waits until it is next due.
void SystemSources::poll(const QString &key, Polled::Work work)
{
    // The previous reading has not arrived: this source skips the tick.
    if (m_inFlight.contains(key))
        return;
    m_inFlight.insert(key);
    // stop() raises the number, so a reading begun under 0 is dropped when it arrives under 1,
    // even if start() was called again in between.
    const int generation = m_generation;
    // Shared by both functions: work fills it on its own thread, and done reads it once work is
    // over.
    auto apply = std::make_shared<std::function<void()>>();
    m_dispatch([work = std::move(work), apply] { *apply = work(); },
               [this, key, generation, apply] {
                   // Comes before the checks, so a dropped reading frees its key too; otherwise
                   // the source would never be read again.
                   m_inFlight.remove(key);
                   // A source turned off during the reading had its rows cleared by tick();
                   // applying the reading would bring them back.
                   if (generation != m_generation || !isOn(key) || !*apply)
                       return;
                   (*apply)();
               });
}

// The work of one reading: read off the main thread, then apply what was read.
template<typename T>
static std::function<std::function<void()>()> reading(std::function<T()> read,
                                                      std::function<void(const T &)> apply)
{
    // read() is called in the capture list of the inner function, so it runs when the work does,
    // off the main thread. Moved into the inner body, it would run on the main thread along with
    // apply.
    return [read = std::move(read), apply = std::move(apply)] {
        return std::function<void()>([apply, value = read()] { apply(value); });
    };
}

// Does nothing while already running. The count goes back to 0 so that the first tick finds every
// source due. That tick is made at once, since the timer first fires a whole Interval later. A
// change of the downloads setting takes effect only at the next start.
void SystemSources::start()
{
    if (isRunning())
        return;
    m_ticks = 0;
    m_downloadsOn = m_defaults.boolValue(SettingKey::downloadsAllowed);
    m_timer->start();
    tick();
}

// Running rows go and finished ones stay. m_inFlight is left alone, because its keys are freed as
// the readings arrive; a source still being read at the next start() skips that first tick.
void SystemSources::stop()
{
    if (!isRunning())
        return;
    m_timer->stop();
    ++m_generation;
    for (Tracked *tracked :
         {&m_battery, &m_timeMachine, &m_terminal, &m_downloads, &m_xcode, &m_render})
        tracked->clear(m_jobs, false);
    // Cleared so that the next start judges from new readings, not against ones from before the
    // pause.
    m_xcodeWatch = {};
    m_renderWatch = {};
}

// Counts from 1, and a source is due when the count less one divides by everyTicks. With
// TimeMachineEvery at 5 that is ticks 1, 6 and 11, or about every 15 seconds at the set Interval.
void SystemSources::tick()
{
    ++m_ticks;
    for (const Polled &source : std::as_const(m_sources)) {
        if (!source.isOn()) {
            if (source.whileOff)
                source.whileOff();
        } else if ((m_ticks - 1) % source.everyTicks == 0) {
            poll(source.key, source.prepare());
        }
    }
}

QList<SystemSources::Polled> SystemSources::polledSources()
{
    using BatteryReading = std::optional<BatterySource::Reading>;
    using BackupReading = std::optional<QList<Job>>;
    // Gives a test that looks the setting up anew at each tick, so a switch takes effect without a
    // restart.
    const auto watched = [this](const QString &key) { return [this, key] { return isOn(key); }; };
    QList<Polled> sources;

    sources.append(
        {s_battery,
         1,
         watched(s_battery),
         [this] {
             return reading<BatteryReading>(m_readers.battery, [this](const BatteryReading &battery) {
                 const QDateTime now = m_clock.now();
                 QList<Job> current;
                 if (const std::optional<Job> job = BatterySource::job(battery, now))
                     current.append(*job);
                 // Unplugged, the charge did not finish: the row goes. A battery that runs
                 // down counts as unplugged, whatever the power daemon or the mains supply
                 // still say: on an unplug the battery may tell of it first.
                 m_battery.reconcile(current, m_jobs, Job::State::Done, now, [battery](Job row) {
                     // No reading at all removes the row as well, since nothing then shows that
                     // the charge was completed.
                     if (!battery || !battery->onAC || battery->discharging)
                         return std::optional<Job>();
                     row.detail.reset();
                     row.quiet = true;
                     // Percent becomes a fraction: a charge that ends at 98 is shown as 0.98, not
                     // as full.
                     row.progress = battery->percent / 100.0;
                     return std::optional<Job>(row);
                 });
             });
         },
         [this] { m_battery.clear(m_jobs, true); }});

    // Its reader launches a tool: not every tick.
    sources.append(
        {s_timeMachine,
         TimeMachineEvery,
         watched(s_timeMachine),
         [this] {
             // None and an empty list differ here: none leaves a running backup in place, while an
             // empty list finishes it.
             return reading<BackupReading>(m_readers.timeMachine, [this](const BackupReading &jobs) {
                 // No status text: leave the backup row as it was.
                 if (!jobs)
                     return;
                 m_timeMachine.reconcile(*jobs,
                                         m_jobs,
                                         Job::State::Finished,
                                         m_clock.now(),
                                         [](Job row) {
                                             row.detail.reset();
                                             row.quiet = true;
                                             return std::optional<Job>(row);
                                         });
             });
         },
         [this] { m_timeMachine.clear(m_jobs, true); }});

    sources.append(
        {s_terminal,
         1,
         watched(s_terminal),
         [this] {
             // The time and the threshold are taken here and copied into the work, so the reader
             // never touches the settings or the clock from its own thread.
             const QDateTime now = m_clock.now();
             const double threshold = TerminalSource::threshold(m_defaults);
             return reading<TerminalSource::Reading>(
                 [read = m_readers.terminal, now, threshold] { return read(now, threshold); },
                 [this](const TerminalSource::Reading &terminal) {
                     // A process that still runs but no longer counts is removed.
                     m_terminal.reconcile(terminal.jobs,
                                          m_jobs,
                                          Job::State::Finished,
                                          m_clock.now(),
                                          [&terminal](const Job &row) {
                                              return terminal.alive.contains(row.id)
                                                         ? std::nullopt
                                                         : std::optional<Job>(row);
                                          });
                 });
         },
         [this] { m_terminal.clear(m_jobs, true); }});

    // Downloads are no watched source: the folder's permission decides, once per start.
    sources.append({s_downloads,
                    1,
                    [this] { return m_downloadsOn; },
                    [this] {
                        const QDateTime now = m_clock.now();
                        return reading<DownloadsSource::Reading>(
                            [read = m_readers.downloads, now] { return read(now); },
                            [this](const DownloadsSource::Reading &downloads) {
                                // A download whose final file exists completed; otherwise it went away.
                                m_downloads.reconcile(downloads.jobs,
                                                      m_jobs,
                                                      Job::State::Done,
                                                      m_clock.now(),
                                                      [&downloads](Job row) {
                                                          // The row's title is what is looked up among the
                                                          // folder's names, so both have to be spelled alike.
                                                          if (!downloads.names.contains(row.title))
                                                              return std::optional<Job>();
                                                          row.detail.reset();
                                                          // The last reading may have caught the download
                                                          // partway, so the progress is set to full.
                                                          row.progress = 1.0;
                                                          return std::optional<Job>(row);
                                                      });
                            });
                    },
                    {}});

    sources.append({s_xcode,
                    1,
                    watched(s_xcode),
                    [this] {
                        return reading<XcodeBuildSource::Reading>(
                            m_readers.xcode, [this](const XcodeBuildSource::Reading &xcode) {
                                const QDateTime now = m_clock.now();
                                QList<Job> current;
                                // The watch carries state from one reading to the next, so it is
                                // asked here, once for each reading applied.
                                if (const auto job = m_xcodeWatch.job(xcode, now))
                                    current.append(*job);
                                m_xcode.reconcile(current, m_jobs, Job::State::Finished, now);
                            });
                    },
                    [this] {
                        m_xcode.clear(m_jobs, true);
                        // Goes together with the rows, so a source turned on again starts without
                        // memory of the earlier build.
                        m_xcodeWatch = {};
                    }});

    sources.append(
        {s_render,
         1,
         watched(s_render),
         [this] {
             return reading<RenderSource::Sample>(m_readers.render,
                                                  [this](const RenderSource::Sample &sample) {
                                                      // The watch measures against the sample before, so
                                                      // order matters; poll() keeps it by allowing one
                                                      // render reading at a time. With no finish function,
                                                      // an ended render keeps its title and detail.
                                                      m_render.reconcile(m_renderWatch.jobs(sample),
                                                                         m_jobs,
                                                                         Job::State::Finished,
                                                                         m_clock.now());
                                                  });
         },
         [this] {
             m_render.clear(m_jobs, true);
             // Left in place, its started renders would come back as jobs, under their old start,
             // once the source is on again.
             m_renderWatch = {};
         }});

    // A status set for a shell, or a command run by the tool, ends with its
    // process: a shell that exits says nothing to the tool.
    const auto commandIds = [this] {
        // Taken from the store itself, because no Tracked holds these rows.
        QStringList ids;
        for (const Job &job : m_jobs.jobs())
            if (job.state == Job::State::Running && job.id.startsWith(u"cmd:"))
                ids.append(job.id);
        return ids;
    };
    // On only while a command row is running, so no reading is made when there is nothing to
    // check. Readers without an endedCommands function are allowed: the source then stays off, as
    // calling an empty function would throw.
    sources.append(
        {s_commands,
         1,
         [this, commandIds] { return m_readers.endedCommands && !commandIds().isEmpty(); },
         [this, commandIds] {
             // Gathered on the main thread; the reader gets a copy and does not touch the store.
             const QStringList ids = commandIds();
             return reading<QStringList>(
                 [read = m_readers.endedCommands, ids] { return read(ids); },
                 [this](const QStringList &ended) {
                     for (const QString &id : ended) {
                         // Looked up again, because the store may have changed during the reading.
                         // A row that has since gone or is no longer running is left as it is,
                         // which also keeps an end it already has.
                         const auto job = std::find_if(m_jobs.jobs().cbegin(),
                                                       m_jobs.jobs().cend(),
                                                       [&id](const Job &j) { return j.id == id; });
                         if (job == m_jobs.jobs().cend() || job->state != Job::State::Running)
                             continue;
                         Job row = *job;
                         row.state = Job::State::Finished;
                         row.ended = m_clock.now();
                         m_jobs.update(row);
                     }
                 });
         },
         {}});
    return sources;
}
