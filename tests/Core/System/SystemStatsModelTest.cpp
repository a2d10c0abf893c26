/*
 * Exercises a system statistics model that turns raw host counters into shares, rates and short
 * histories. Time comes from a boot clock the tests move by hand, and figures come from a scripted
 * host or recorded trees. Most tests call poll() directly and read snapshot(), while one goes
 * through follow() and the event loop. CPU and network figures need two readings, so the tests
 * advance the clock and change the counters between polls. The last test covers how the figures
 * are written as text.
 */
#include "Core/System/SystemStatsModel.h"
#include "Core/System/FakeHostStats.h"
#include "Core/System/ProcHostStats.h"
#include "Core/Time/ContinuousSleep.h"
#include "Support/Fakes/FakeBatterySource.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Boot time far ahead of the real one, so the model's own sleep never fires
// by itself during a test.
struct Boot
{
    nanoseconds now = ContinuousSleep::bootTime() + hours(1000);
    SystemStatsModel::BootClock clock()
    {
        // Captures this object, so a Boot must stay in place and outlive the model using its
        // clock.
        return [this] { return now; };
    }
};

// The baseline for most tests: 4 of 16 units of memory in use gives a share of 0.25, and the tick
// and byte counts are what the second poll is measured from.
FakeHostStats busyHost()
{
    FakeHostStats host;
    host.ticks = HostStats::Ticks{100, 1000};
    host.memoryFigures = HostStats::Memory{4, 16, 0, 0};
    host.interfaces = {{QStringLiteral("eth0"), {1000, 500}}};
    host.uptimeSeconds = 3600;
    host.volumeFigures = HostStats::Volume{20, 500};
    return host;
}

} // namespace

TEST(SystemStatsModel, firstAndSecondReadings)
{
    Boot boot;
    FakeHostStats host = busyHost();
    FakeBatterySource battery;
    battery.set(BatterySource::Reading{82, false, true, -1});
    SystemStatsModel model(host, &battery, boot.clock());

    ASSERT_TRUE(model.poll());
    const SystemSnapshot &first = model.snapshot();
    // A CPU share is a difference between two tick sums, so the first poll has none and pushes
    // nothing to its history. The network rates start at 0 and are pushed, so those histories
    // already hold one entry.
    EXPECT_FALSE(first.cpu);
    EXPECT_EQ(first.down, 0);
    EXPECT_TRUE(first.cpuHistory.isEmpty());
    EXPECT_EQ(first.memoryHistory, QList<double>{0.25});
    EXPECT_EQ(first.downHistory, QList<double>{0});
    EXPECT_EQ(first.upHistory, QList<double>{0});
    EXPECT_EQ(first.diskTotal, 500u);
    EXPECT_EQ(first.uptime, 3600);
    EXPECT_EQ(first.battery->percent, 82);

    boot.now += seconds(2);
    host.ticks = HostStats::Ticks{175, 1100};
    host.interfaces = {{QStringLiteral("eth0"), {5000, 1500}}};
    ASSERT_TRUE(model.poll());
    // 75 more busy ticks out of 100 more in total.
    EXPECT_EQ(model.snapshot().cpu, 0.75);
    // Rates are per second: 4000 bytes received and 1000 sent, both over 2 s.
    EXPECT_EQ(model.snapshot().down, 2000);
    EXPECT_EQ(model.snapshot().up, 500);
    EXPECT_EQ(model.snapshot().cpuHistory, QList<double>{0.75});
}

TEST(SystemStatsModel, recordedSnapshotsTwoSecondsApart)
{
    // A switchable host over the two recorded trees.
    struct Recorded final : HostStats
    {
        // Swapped between polls, so the model sees one host whose files have changed. It must be
        // set before the first poll.
        ProcHostStats *at = nullptr;
        std::optional<Ticks> cpuTicks() override { return at->cpuTicks(); }
        std::optional<Memory> memory() override { return at->memory(); }
        Interfaces interfaceBytes() override { return at->interfaceBytes(); }
        std::optional<double> uptime() override { return at->uptime(); }
        // A fixed answer, since the real volume would differ from machine to machine.
        std::optional<Volume> volume() override { return Volume{1, 2}; }
        std::optional<double> temperature() override { return at->temperature(); }
        int processorCount() override { return 4; }
    };
    const QString base = QStringLiteral(VELMARCH_TEST_DATA "/../Core/System/fixtures/");
    ProcHostStats before(base + QStringLiteral("laptop"));
    ProcHostStats after(base + QStringLiteral("laptop-later"));
    Recorded host;
    host.at = &before;
    Boot boot;
    // A null battery source is allowed, and the snapshot then has no battery, as checked below.
    SystemStatsModel model(host, nullptr, boot.clock());
    model.poll();
    EXPECT_EQ(model.snapshot().temperature, 61.5);
    EXPECT_EQ(model.snapshot().swapTotal, 2097148ull * 1024);

    host.at = &after;
    boot.now += seconds(2);
    model.poll();
    const SystemSnapshot &s = model.snapshot();
    // 150 busy ticks of 200.
    EXPECT_EQ(s.cpu, 0.75);
    // The wireless counter passed 2^32 (496 bytes in), the wired one stood
    // still, the new tunnel and the loopback add nothing.
    EXPECT_EQ(s.down, 248);
    // 2000 bytes sent over 2 s. The 248 above is also half of its growth: 296 bytes from
    // 4294967000 up to 2^32 and 200 after it make 496.
    EXPECT_EQ(s.up, 1000);
    EXPECT_EQ(s.uptime, 93786.51);
    EXPECT_FALSE(s.battery);
    // The slow part waits its 30 s: the sensors are not read again.
    EXPECT_EQ(s.temperature, 61.5);
}

TEST(SystemStatsModel, freshnessAndSlowBoundariesAreStrict)
{
    Boot boot;
    FakeHostStats host = busyHost();
    SystemStatsModel model(host, nullptr, boot.clock());
    ASSERT_TRUE(model.poll());
    EXPECT_EQ(host.volumeCalls, 1);

    boot.now += milliseconds(1500);
    // At exactly 1.5 s the last reading still counts as fresh, so poll() declines. One nanosecond
    // more is enough for a new one.
    EXPECT_FALSE(model.poll());
    boot.now += nanoseconds(1);
    EXPECT_TRUE(model.poll());

    // Exactly 30 s after the slow part: not yet; a moment later: again.
    boot.now += seconds(30) - milliseconds(1500) - nanoseconds(1);
    // The three steps add up to exactly 30 s since the first poll. The quick figures are read
    // again, but the volume count stays at 1.
    EXPECT_TRUE(model.poll());
    EXPECT_EQ(host.volumeCalls, 1);
    // A step of 2 s, not of a nanosecond, because the poll must also get past the 1.5 s freshness
    // limit to reach the slow part.
    boot.now += seconds(2);
    EXPECT_TRUE(model.poll());
    EXPECT_EQ(host.volumeCalls, 2);
}

TEST(SystemStatsModel, failuresKeepOrEmptyAsEachFigureShould)
{
    Boot boot;
    FakeHostStats host = busyHost();
    SystemStatsModel model(host, nullptr, boot.clock());
    model.poll();
    boot.now += seconds(2);
    host.ticks = HostStats::Ticks{200, 1200};
    model.poll();
    // 100 busy ticks of 200 since the first poll. The rows below rely on this 0.5 being the kept
    // figure.
    ASSERT_EQ(model.snapshot().cpu, 0.5);

    struct Case
    {
        const char *name;
        std::function<void(FakeHostStats &)> change;
        std::function<void(const SystemSnapshot &)> expect;
    };
    // The rows run in order on one model and one host, and a change stays in force for later rows.
    // Moving a row changes the sums it is measured from.
    const Case cases[] = {
        {"ticks fail: the kept figure is pushed again",
         [](FakeHostStats &h) { h.ticks.reset(); },
         [](const SystemSnapshot &s) {
             EXPECT_EQ(s.cpu, 0.5);
             // One entry comes from the poll before the table and one from this failed reading.
             EXPECT_EQ(s.cpuHistory.size(), 2);
             EXPECT_EQ(s.cpuHistory.back(), 0.5);
         }},
        {"busy ticks fall while the total rises: no new figure",
         [](FakeHostStats &h) {
             // Busy falls from 200 to 150 while the total rises from 1200 to 1400. A plain
             // difference would give a negative share.
             h.ticks = HostStats::Ticks{150, 1400};
         },
         [](const SystemSnapshot &s) { EXPECT_EQ(s.cpu, 0.5); }},
        {"counters reset: no figure from the drop",
         [](FakeHostStats &h) {
             h.ticks = HostStats::Ticks{10, 20};
         },
         [](const SystemSnapshot &s) { EXPECT_EQ(s.cpu, 0.5); }},
        {"and the next rise counts from the new sums",
         [](FakeHostStats &h) {
             // The low sums of the row above became the new base even though they gave no figure:
             // 30 - 10 busy of 50 - 20 in total.
             h.ticks = HostStats::Ticks{30, 50};
         },
         [](const SystemSnapshot &s) { EXPECT_DOUBLE_EQ(*s.cpu, 20.0 / 30.0); }},
        {"memory fails: kept",
         [](FakeHostStats &h) { h.memoryFigures.reset(); },
         [](const SystemSnapshot &s) {
             EXPECT_EQ(s.memoryTotal, 16u);
             EXPECT_EQ(s.memoryHistory.back(), 0.25);
         }},
        {"interface list fails: no rates",
         [](FakeHostStats &h) { h.interfaces.clear(); },
         [](const SystemSnapshot &s) {
             EXPECT_EQ(s.down, 0);
             EXPECT_EQ(s.up, 0);
         }},
        {"an interface comes back: nothing from it on its first reading",
         [](FakeHostStats &h) {
             // Counted from zero, 9000 bytes over 2 s would show as 4500 bytes per second. The
             // first sight of an interface serves as a base instead.
             h.interfaces = {{QStringLiteral("eth0"), {9000, 9000}}};
         },
         [](const SystemSnapshot &s) { EXPECT_EQ(s.down, 0); }},
        {"uptime unreadable: none rather than a frozen figure",
         [](FakeHostStats &h) { h.uptimeSeconds.reset(); },
         [](const SystemSnapshot &s) { EXPECT_EQ(s.uptime, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(host);
        boot.now += seconds(2);
        ASSERT_TRUE(model.poll());
        c.expect(model.snapshot());
    }
}

TEST(SystemStatsModel, historiesKeepTheLastThirtyAndQuietReadingsStaySilent)
{
    Boot boot;
    FakeHostStats host = busyHost();
    // A memory total of zero must give a share of 0.0, not a division by zero, and keeps that
    // history constant.
    host.memoryFigures = HostStats::Memory{0, 0, 0, 0};
    SystemStatsModel model(host, nullptr, boot.clock());
    QSignalSpy changed(&model, &SystemStatsModel::changed);
    for (int i = 0; i < 31; ++i) {
        // Both sums rise evenly, so each share after the first poll is 10 / 100 = 0.1 and the full
        // history holds equal values.
        host.ticks = HostStats::Ticks{std::uint64_t(10 * i), std::uint64_t(100 * i + 100)};
        model.poll();
        boot.now += seconds(2);
    }
    const SystemSnapshot &s = model.snapshot();
    // 31 polls give 30 CPU shares, as the first has none. The other histories receive 31 values
    // and drop the oldest.
    EXPECT_EQ(s.cpuHistory.size(), 30);
    EXPECT_EQ(s.memoryHistory, QList<double>(30, 0.0));
    EXPECT_EQ(s.downHistory.size(), 30);
    // While the histories fill every reading differs.
    EXPECT_EQ(changed.count(), 31);

    // Once the histories are full of equal values a reading changes nothing.
    const int before = int(changed.count());
    // The loop already moved the clock on, so this poll is not turned away as too early. The ticks
    // stand still, the kept 0.1 is pushed again, and the snapshot comes out equal.
    model.poll();
    EXPECT_EQ(changed.count(), before);
}

TEST(SystemStatsModel, readsOnlyWhileFollowed)
{
    Boot boot;
    FakeHostStats host = busyHost();
    SystemStatsModel model(host, nullptr, boot.clock());
    QSignalSpy changed(&model, &SystemStatsModel::changed);
    {
        // The handles live in this block, and leaving it ends both follows, which brings
        // followers() back to 0.
        auto first = model.follow();
        auto second = model.follow();
        EXPECT_EQ(model.followers(), 2);
        QCoreApplication::processEvents();
        // Two followers joining together give one reading.
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(model.followers(), 0);
    // Well past the freshness limit, so a reading would be due if anyone were still following.
    boot.now += seconds(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    // Coming back after a pause reads at once.
    auto again = model.follow();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

TEST(SystemSnapshot, texts)
{
    struct Case
    {
        double seconds;
        const char *text;
    };
    // Parts are cut off, not rounded, and from one day up the minutes are dropped: 90061 s is 1
    // day, 1 hour and 61 s, written "1 d 1 h". A value that is not a number reads as zero.
    const Case durations[] = {
        {59, "0 m"},
        {3600, "1 h 0 m"},
        {11220, "3 h 7 m"},
        {86399, "23 h 59 m"},
        {86400, "1 d 0 h"},
        {90061, "1 d 1 h"},
        {26 * 3600, "1 d 2 h"},
        {-120, "-2 m"},
        {std::nan(""), "0 m"},
    };
    for (const Case &c : durations) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SystemSnapshot::duration(c.seconds), QLatin1String(c.text));
    }
    EXPECT_EQ(SystemSnapshot::rate(0), QStringLiteral("Zero bytes/s"));
    // The fraction is cut off, so a rate just under 1000 does not round up.
    EXPECT_EQ(SystemSnapshot::rate(999.9), QStringLiteral("999 bytes/s"));
    EXPECT_EQ(SystemSnapshot::rate(-5), QStringLiteral("Zero bytes/s"));
    EXPECT_EQ(SystemSnapshot::bytes(0), QStringLiteral("Zero bytes"));
    // Sizes above the signed 64-bit maximum are held at that maximum, so the largest unsigned
    // value does not turn negative.
    EXPECT_EQ(SystemSnapshot::bytes(std::numeric_limits<std::uint64_t>::max()),
              SystemSnapshot::bytes(std::uint64_t(std::numeric_limits<qint64>::max())));
    EXPECT_EQ(SystemSnapshot::percent(0.754), QStringLiteral("75%"));
    // Percentages round to the nearest whole number, unlike durations and rates: 75.4 goes down
    // and 75.5 goes up.
    EXPECT_EQ(SystemSnapshot::percent(0.755), QStringLiteral("76%"));
}
