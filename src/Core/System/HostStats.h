#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

// Where the sampler's figures come from: the kernel's files here, scripted
// values in tests. Each call is a cheap synchronous read.
class HostStats
{
public:
    // Processor tick sums over all processors since boot.
    struct Ticks
    {
        std::uint64_t busy = 0;
        std::uint64_t total = 0;
        friend bool operator==(const Ticks &, const Ticks &) = default;
    };
    struct Memory
    {
        std::uint64_t used = 0;
        std::uint64_t total = 0;
        std::uint64_t swapUsed = 0;
        std::uint64_t swapTotal = 0;
        friend bool operator==(const Memory &, const Memory &) = default;
    };
    // Byte counters of one interface, cut to 32 bits: the rates take their
    // differences modulo 2^32.
    struct Counters
    {
        std::uint32_t down = 0;
        std::uint32_t up = 0;
        friend bool operator==(const Counters &, const Counters &) = default;
    };
    using Interfaces = QHash<QString, Counters>;
    struct Volume
    {
        std::uint64_t free = 0;
        std::uint64_t total = 0;
        friend bool operator==(const Volume &, const Volume &) = default;
    };

    virtual ~HostStats() = default;

    virtual std::optional<Ticks> cpuTicks() = 0;
    virtual std::optional<Memory> memory() = 0;
    // Empty when the list cannot be had; loopback left out.
    virtual Interfaces interfaceBytes() = 0;
    virtual std::optional<double> uptime() = 0;
    // The start-up volume; none when the query fails.
    virtual std::optional<Volume> volume() = 0;
    // The hottest temperature sensor in degrees Celsius; none without one.
    virtual std::optional<double> temperature() = 0;
    virtual int processorCount() = 0;
};
