#pragma once

#include "Core/System/HostStats.h"
#include "Core/System/SystemSnapshot.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BatterySource;
class ContinuousSleep;

// The one sampler of the machine's running figures. It reads only while
// someone follows it: about once every 2 s however many follow, the volume,
// battery and sensors at most every 30 s. Main thread only.
class SystemStatsModel final : public QObject
{
    Q_OBJECT

public:
    using BootClock = std::function<std::chrono::nanoseconds()>;

    static constexpr std::chrono::milliseconds Pace{2000};
    // A reading this recent or newer is not repeated.
    static constexpr std::chrono::milliseconds Fresh{1500};
    static constexpr std::chrono::milliseconds SlowPace{30000};

    // Host and battery are not owned and outlive the model; no battery
    // source means none is ever shown. Freshness and rates go by the boot
    // clock, which neither stops in suspend nor jumps with the wall clock.
    SystemStatsModel(HostStats &host,
                     const BatterySource *battery,
                     BootClock bootClock = {},
                     QObject *parent = nullptr);
    ~SystemStatsModel() override;

    const SystemSnapshot &snapshot() const { return m_snapshot; }
    int processorCount() const { return m_processors; }

    // Keeps the sampler reading for as long as the handle lives.
    class Follow
    {
    public:
        explicit Follow(SystemStatsModel &model);
        ~Follow();
        Follow(const Follow &) = delete;
        Follow &operator=(const Follow &) = delete;

    private:
        QPointer<SystemStatsModel> m_model;
    };
    std::unique_ptr<Follow> follow() { return std::make_unique<Follow>(*this); }
    int followers() const { return m_followers; }

    // One pass of the loop: reads unless the last reading is fresh.
    // Returns whether it read.
    bool poll();

signals:
    void changed();

private:
    void read(bool slow);
    void addFollower();
    void removeFollower();
    void onSleepElapsed();

    HostStats &m_host;
    const BatterySource *m_battery;
    BootClock m_bootClock;
    ContinuousSleep *m_sleep;
    SystemSnapshot m_snapshot;
    int m_processors = 1;
    int m_followers = 0;

    std::optional<HostStats::Ticks> m_lastTicks;
    HostStats::Interfaces m_lastBytes;
    std::optional<std::chrono::nanoseconds> m_lastRead;
    std::optional<std::chrono::nanoseconds> m_lastSlow;
};
