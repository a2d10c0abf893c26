/*
 * Supplies host figures from plain public fields, so a test can script what a stats model reads
 * between two polls. An empty optional stands for a reading that failed, and the fields keep their
 * values until changed.
 */
#pragma once

#include "Core/System/HostStats.h"

// Scripted figures: each field is what the next call returns.
class FakeHostStats final : public HostStats
{
public:
    std::optional<Ticks> ticks;
    std::optional<Memory> memoryFigures;
    Interfaces interfaces;
    std::optional<double> uptimeSeconds;
    std::optional<Volume> volumeFigures;
    std::optional<double> hottest;
    // Counts the calls to volume(), which lets a test see whether the slow part of a poll ran.
    int volumeCalls = 0;

    std::optional<Ticks> cpuTicks() override { return ticks; }
    std::optional<Memory> memory() override { return memoryFigures; }
    Interfaces interfaceBytes() override { return interfaces; }
    std::optional<double> uptime() override { return uptimeSeconds; }
    std::optional<Volume> volume() override
    {
        ++volumeCalls;
        return volumeFigures;
    }
    std::optional<double> temperature() override { return hottest; }
    int processorCount() override { return 8; }
};
