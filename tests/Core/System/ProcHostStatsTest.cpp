/*
 * Checks host figures read from files in three ways. Recorded directory trees go through
 * ProcHostStats and must give exact sums, short texts go straight to the ProcTexts parsers to pin
 * down what they refuse, and a last test reads the running machine and checks just relations
 * between figures. Failure is an empty optional throughout, apart from interfaces, where it is an
 * empty list.
 */
#include "Core/System/ProcHostStats.h"
#include "Core/System/ProcTexts.h"

#include <gtest/gtest.h>

static QString fixture(const char *name)
{
    // The data path is a macro holding a string literal, so it joins with the next literal at
    // compile time, while the tree's name is added at run time.
    return QStringLiteral(VELMARCH_TEST_DATA "/../Core/System/fixtures/") + QLatin1String(name);
}

TEST(ProcHostStats, readsRecordedTrees)
{
    struct Case
    {
        const char *root;
        // Busy ticks come first, then the total. For the laptop these are 6566318 and 8442062: the
        // last two terms, 1834153 and 41591, count in the total alone.
        std::optional<HostStats::Ticks> ticks;
        // In the order used, total, swap used and swap total, in bytes. Used is the total minus
        // what is available, and the files' kB figures are multiplied by 1024.
        std::optional<HostStats::Memory> memory;
        HostStats::Interfaces interfaces;
        std::optional<double> uptime;
        std::optional<double> temperature;
    };
    const Case cases[] = {
        {"laptop",
         HostStats::Ticks{5715990 + 120 + 802190 + 13034 + 34984,
                          5715990 + 120 + 802190 + 13034 + 34984 + 1834153 + 41591},
         HostStats::Memory{(16303936ull - 9212844ull) * 1024,
                           16303936ull * 1024,
                           (2097148ull - 1572860ull) * 1024,
                           2097148ull * 1024},
         // 64-bit counters cut to 32 bits; loopback left out.
         {{QStringLiteral("wlan0"), {4294967000u, 73400320u}},
          {QStringLiteral("eth0"), {408u, 1000u}},
          {QStringLiteral("docker0"), {0u, 0u}}},
         93784.51,
         // The unwired zone and the unreadable input are passed over.
         61.5},
        // A container: the stat cut short, the rest missing.
        {"container", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
        // Four tick fields, no available-memory line, a glued and a cut line.
        {"old-kernel",
         HostStats::Ticks{155, 1155},
         std::nullopt,
         {{QStringLiteral("eth0"), {1234u, 5678u}}},
         std::nullopt,
         std::nullopt},
        {"missing", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root);
        ProcHostStats host(fixture(c.root));
        // Optionals are compared whole, so a failed reading matches nullopt and no row needs a
        // branch of its own.
        EXPECT_EQ(host.cpuTicks(), c.ticks);
        EXPECT_EQ(host.memory(), c.memory);
        EXPECT_EQ(host.interfaceBytes(), c.interfaces);
        EXPECT_EQ(host.uptime(), c.uptime);
        EXPECT_EQ(host.temperature(), c.temperature);
    }
}

TEST(ProcTexts, rejectsChangedLayouts)
{
    struct Case
    {
        const char *stat;
        bool ticks;
    };
    // Four numeric fields are the least that is accepted. The line must be the sum over all
    // processors, so "cpu0" does not count, and one bad field rejects the whole line instead of
    // being read as 0.
    const Case stats[] = {
        {"cpu  1 2 3 4 5 6 7 8 9 10\n", true},
        {"cpu  1 2 3\n", false},
        {"cpu0 1 2 3 4\n", false},
        {"cpu  1 2 x 4\n", false},
        {"cpu  1 2 -3 4\n", false},
        {"cpu  99999999999999999999999 2 3 4\n", false},
        {"", false},
    };
    for (const Case &c : stats) {
        SCOPED_TRACE(c.stat);
        EXPECT_EQ(ProcTexts::parseCpuTicks(c.stat).has_value(), c.ticks);
    }
    // Sizes in another unit, or so large they overflow once in bytes.
    EXPECT_FALSE(ProcTexts::parseMemory("MemTotal: 10 MB\nMemAvailable: 5 kB\n"));
    EXPECT_FALSE(ProcTexts::parseMemory("MemTotal: 99999999999999999999 kB\nMemAvailable: 5 kB\n"));
    // A total of zero is refused, not returned as a valid reading.
    EXPECT_FALSE(ProcTexts::parseMemory("MemTotal: 0 kB\nMemAvailable: 0 kB\n"));
    // More available than total reads as nothing used.
    EXPECT_EQ(ProcTexts::parseMemory("MemTotal: 10 kB\nMemAvailable: 50 kB\n")->used, 0u);
    EXPECT_FALSE(ProcTexts::parseUptime("-5 3\n"));
    EXPECT_FALSE(ProcTexts::parseUptime("nan 3\n"));
    // The unit is a thousandth of a degree: 45250 gives 45.25, while 125000 would be 125 degrees
    // and is dropped as out of range.
    EXPECT_EQ(ProcTexts::parseMilliCelsius("125000\n"), std::nullopt);
    EXPECT_EQ(ProcTexts::parseMilliCelsius("45250\n"), 45.25);
}

TEST(ProcTexts, boundsHundredsOfInterfaces)
{
    // Two heading lines come first, as in the kernel's table. In the rows the first figure is
    // bytes received and the ninth is bytes sent, here 1 and 2.
    QByteArray text = "Inter-|\n face |\n";
    for (int i = 0; i < 2000; ++i)
        text += "  veth" + QByteArray::number(i) + ": 1 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0\n";
    // Of 2000 rows the parser keeps MaxInterfaces, which bounds the work a machine with very many
    // virtual interfaces can cause.
    EXPECT_EQ(ProcTexts::parseInterfaces(text).size(), ProcTexts::MaxInterfaces);
}

TEST(ProcHostStats, readsTheRunningMachine)
{
    // Whatever this machine is, the readers agree with themselves.
    ProcHostStats host;
    const std::optional<HostStats::Ticks> ticks = host.cpuTicks();
    // Asserted because the values are dereferenced next. The test therefore needs a machine whose
    // processor figures can be read.
    ASSERT_TRUE(ticks);
    EXPECT_LE(ticks->busy, ticks->total);
    const std::optional<HostStats::Volume> volume = host.volume();
    ASSERT_TRUE(volume);
    EXPECT_LE(volume->free, volume->total);
    EXPECT_GE(host.processorCount(), 1);
}
