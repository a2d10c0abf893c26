#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the tool needs of one /proc/<pid>/stat line.
struct ProcStat
{
    int ppid = 0;
    int ttyNr = 0; // 0 means no controlling terminal
    std::uint64_t startTicks = 0;

    static std::optional<ProcStat> parse(std::string_view line);
    // The "btime" of /proc/stat: the boot moment in seconds since 1970.
    static std::optional<std::int64_t> bootTime(std::string_view procStat);
    // "pts/N" or "ttyN" for a device number, empty when it is none of these.
    static std::string ttyName(int ttyNr);

    friend bool operator==(const ProcStat &, const ProcStat &) = default;
};
