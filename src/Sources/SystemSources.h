#pragma once

#include "Core/Jobs/Job.h"
#include "Platform/BatterySource.h"
#include "Sources/DownloadsSource.h"
#include "Sources/RenderSource.h"
#include "Sources/TerminalSource.h"
#include "Sources/XcodeBuildSource.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class JobStore;
class QThreadPool;
class QTimer;

// Turns what the machine does by itself into jobs: charging, long terminal
// commands, downloads, renders (and, where they exist, builds and backups).
// Runs while the desk display is up or a break rests.
class SystemSources final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds Interval{3000};
    // The readers share this many pooled threads.
    static constexpr int PoolThreads = 2;
    static constexpr int TimeMachineEvery = 5; // ticks: it launches a tool

    // What one source last put into the store.
    struct Tracked
    {
        QHash<QString, Job> running; // as last given to the store
        QSet<QString> finished;      // finished rows this source left in the store

        // finish turns a vanished job into its finished row; none removes it.
        void reconcile(const QList<Job> &current,
                       JobStore &store,
                       Job::State endsAs,
                       const QDateTime &now,
                       const std::function<std::optional<Job>(const Job &)> &finish = {});
        void clear(JobStore &store, bool finishedToo);

        friend bool operator==(const Tracked &, const Tracked &) = default;
    };

    // The readers run off the main thread and must share nothing with it.
    struct Readers
    {
        std::function<std::optional<BatterySource::Reading>()> battery;
        // None when no status could be read: the store then keeps what it has.
        std::function<std::optional<QList<Job>>()> timeMachine;
        std::function<TerminalSource::Reading(const QDateTime &now, double thresholdSeconds)>
            terminal;
        std::function<DownloadsSource::Reading(const QDateTime &now)> downloads;
        std::function<XcodeBuildSource::Reading()> xcode;
        std::function<RenderSource::Sample()> render;
        // Of the given command-line tool ids, those whose shell or command has ended.
        std::function<QStringList(const QStringList &ids)> endedCommands;

        // The battery outlives the readers.
        static Readers system(const BatterySource &battery, const QString &downloadsFolder);
    };

    // Runs work off the main thread, then calls done on the main thread,
    // unless the poller is gone by then.
    using Dispatch = std::function<void(std::function<void()> work, std::function<void()> done)>;

    // The store and the settings outlive the poller. An empty dispatch runs
    // readers on a pool of low-priority threads.
    SystemSources(JobStore &jobs,
                  const Defaults &defaults,
                  Readers readers,
                  const Clock &clock,
                  Dispatch dispatch = {},
                  QObject *parent = nullptr);
    ~SystemSources() override;

    bool isRunning() const;
    void start();
    void stop();
    // The timer calls it; tests call it by hand.
    void tick();

    int ticks() const { return m_ticks; }
    QSet<QString> inFlight() const { return m_inFlight; }

private:
    // What the poller does with each source at a tick.
    struct Polled
    {
        // Reads off the main thread; what it returns applies the reading on
        // the main thread.
        using Work = std::function<std::function<void()>()>;

        QString key;
        int everyTicks = 1;
        std::function<bool()> isOn;
        // On the main thread, at the tick: the work that reads the source.
        std::function<Work()> prepare;
        // While the source is off, each tick.
        std::function<void()> whileOff;
    };
    QList<Polled> polledSources();
    void poll(const QString &key, Polled::Work work);
    void dispatchInBackground(std::function<void()> work, std::function<void()> done);
    bool isOn(const QString &key) const;

    JobStore &m_jobs;
    const Defaults &m_defaults;
    Readers m_readers;
    const Clock &m_clock;
    Dispatch m_dispatch;
    QThreadPool *m_pool = nullptr;
    QTimer *m_timer = nullptr;
    int m_generation = 0;
    QSet<QString> m_inFlight;
    QList<Polled> m_sources;
    Tracked m_battery;
    Tracked m_timeMachine;
    Tracked m_terminal;
    Tracked m_downloads;
    Tracked m_xcode;
    Tracked m_render;
    XcodeBuildSource::Watch m_xcodeWatch;
    RenderSource::Watch m_renderWatch;
    bool m_downloadsOn = false;
    int m_ticks = 0;
};
