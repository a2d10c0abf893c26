#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The fields of one /proc/<pid>/stat line that the tool and the sources use.
struct ProcStat
{
    int ppid = 0;
    int ttyNr = 0;                // 0 means no controlling terminal
    std::uint64_t startTicks = 0; // clock ticks after boot
    int pid = 0;
    int pgrp = 0;
    char state = 0;
    std::uint64_t utimeTicks = 0;
    std::uint64_t stimeTicks = 0;
    std::string name; // the kernel's short name, at most 15 bytes

    static std::optional<ProcStat> parse(std::string_view line);
    // "pts/N" or "ttyN" for a device number, empty when it is none of these.
    static std::string ttyName(int ttyNr);

    bool isStopped() const { return state == 'T' || state == 't'; }
    // A zombie waits only for its parent to collect the exit status.
    bool isExited() const { return state == 'Z' || state == 'X'; }

    friend bool operator==(const ProcStat &, const ProcStat &) = default;
};
