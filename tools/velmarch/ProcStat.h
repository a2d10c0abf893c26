#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the tool needs of one /proc/<pid>/stat line.
struct ProcStat
{
    int ppid = 0;
    int ttyNr = 0;                // 0 means no controlling terminal
    std::uint64_t startTicks = 0; // clock ticks after boot

    static std::optional<ProcStat> parse(std::string_view line);
    // "pts/N" or "ttyN" for a device number, empty when it is none of these.
    static std::string ttyName(int ttyNr);

    friend bool operator==(const ProcStat &, const ProcStat &) = default;
};
