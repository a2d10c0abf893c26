/*
 * Samples the host's figures into one snapshot while at least one follower exists. The first
 * follower starts a one-shot sleep, each elapse polls and starts the sleep again, and the last
 * follower to leave stops it. A poll reads only when the previous reading is no longer fresh, so
 * more followers do not mean more readings. Each reading begins with a copy of the last snapshot,
 * works out rates and shares against the raw counters kept from before, and emits changed() only
 * if the result differs.
 */
#include "Core/System/SystemStatsModel.h"

#include "Core/Time/ContinuousSleep.h"
#include "Platform/BatterySource.h"

#include <QTimer>

#include <algorithm>

using namespace std::chrono;

SystemStatsModel::SystemStatsModel(HostStats &host,
                                   const BatterySource *battery,
                                   BootClock bootClock,
                                   QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_battery(battery)
    , m_bootClock(bootClock ? std::move(bootClock) : BootClock(&ContinuousSleep::bootTime))
    , m_sleep(new ContinuousSleep(m_bootClock, this))
    , m_processors(std::max(1, host.processorCount()))
{
    connect(m_sleep, &ContinuousSleep::elapsed, this, &SystemStatsModel::onSleepElapsed);
}

SystemStatsModel::~SystemStatsModel() = default;

SystemStatsModel::Follow::Follow(SystemStatsModel &model)
    : m_model(&model)
{
    model.addFollower();
}

SystemStatsModel::Follow::~Follow()
{
    // The handle may outlive the model; the QPointer is then null and there is no count left to
    // lower.
    if (m_model)
        m_model->removeFollower();
}

void SystemStatsModel::addFollower()
{
    // A newcomer reads at once unless the figures are fresh. Followers join
    // while painting, so the reading waits for the event loop.
    QTimer::singleShot(0, this, [this] {
        // The follower may have left before the event loop gets here, so the count is checked
        // again.
        if (m_followers > 0)
            poll();
    });
    if (m_followers++ == 0)
        m_sleep->start(Pace);
}

void SystemStatsModel::removeFollower()
{
    if (m_followers <= 0 || --m_followers > 0)
        return;
    // The figures stay as they were; the next follower compares with them.
    m_sleep->stop();
}

void SystemStatsModel::onSleepElapsed()
{
    if (m_followers <= 0)
        return;
    poll();
    m_sleep->start(Pace);
}

bool SystemStatsModel::poll()
{
    const nanoseconds now = m_bootClock();
    // Pace is longer than Fresh, so a regular wake after 2 s reads, while a follower that joins 1
    // s after a reading shares it.
    if (m_lastRead && now - *m_lastRead <= Fresh)
        return false;
    read(!m_lastSlow || now - *m_lastSlow > SlowPace);
    return true;
}

static void push(QList<double> &history, double value)
{
    history.append(value);
    if (history.size() > SystemSnapshot::HistoryLength)
        history.remove(0, history.size() - SystemSnapshot::HistoryLength);
}

void SystemStatsModel::read(bool slow)
{
    const nanoseconds now = m_bootClock();
    SystemSnapshot next = m_snapshot;

    if (const std::optional<HostStats::Ticks> ticks = m_host.cpuTicks()) {
        // Counters that run backwards (a changed source, a bad read) give no
        // figure; the busy share is always kept within 0..1.
        if (m_lastTicks && ticks->total > m_lastTicks->total && ticks->busy >= m_lastTicks->busy) {
            const double busy = double(ticks->busy - m_lastTicks->busy);
            const double total = double(ticks->total - m_lastTicks->total);
            // Busy going from 100 to 150 while the total goes from 1000 to 1200 gives 50 / 200 =
            // 0.25.
            next.cpu = std::clamp(busy / total, 0.0, 1.0);
        }
        // Kept even when the counters ran backwards, so that the next reading has a new base to
        // compare with.
        m_lastTicks = ticks;
    }

    if (const std::optional<HostStats::Memory> memory = m_host.memory()) {
        next.memoryUsed = memory->used;
        next.memoryTotal = memory->total;
        next.swapUsed = memory->swapUsed;
        next.swapTotal = memory->swapTotal;
    }

    HostStats::Interfaces interfaces = m_host.interfaceBytes();
    if (m_lastRead) {
        const double elapsed = duration<double>(now - *m_lastRead).count();
        const double divisor = std::max(0.5, elapsed);
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        for (auto it = interfaces.cbegin(); it != interfaces.cend(); ++it) {
            const auto old = m_lastBytes.constFind(it.key());
            if (old == m_lastBytes.cend())
                continue; // came up since the last reading
            // Unsigned 32-bit subtraction is the difference modulo 2^32.
            received += std::uint32_t(it->down - old->down);
            // A counter that wrapped from 4294967290 to 10 has moved on by 16.
            sent += std::uint32_t(it->up - old->up);
        }
        next.down = double(received) / divisor;
        next.up = double(sent) / divisor;
    }
    // The whole map is replaced, so an interface that went away is forgotten and gives no
    // difference on the first reading after its return.
    m_lastBytes = std::move(interfaces);
    m_lastRead = now;

    // Uptime always moves on: an unreadable one shows nothing rather than a
    // frozen figure.
    next.uptime = m_host.uptime().value_or(0);

    if (slow) {
        m_lastSlow = now;
        if (const std::optional<HostStats::Volume> volume = m_host.volume()) {
            next.diskTotal = volume->total;
            next.diskFree = std::min(volume->free, volume->total);
        }
        next.battery = m_battery ? m_battery->read() : std::nullopt;
        next.temperature = m_host.temperature();
    }

    // When the ticks gave no new figure, the one copied from the last snapshot is pushed again,
    // which keeps the chart moving.
    if (next.cpu)
        push(next.cpuHistory, *next.cpu);
    push(next.memoryHistory, next.memoryShare());
    push(next.downHistory, next.down);
    push(next.upHistory, next.up);

    if (next == m_snapshot)
        return;
    m_snapshot = std::move(next);
    emit changed();
}
