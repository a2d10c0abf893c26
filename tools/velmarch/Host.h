#pragma once

#include "velmarch/Message.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct ProcStat;

// Where a job runs: the terminal and the terminal emulator's executable.
struct Host
{
    std::string app;
    std::string tty;
    std::optional<std::uint64_t> ttyInode;

    using StatLookup = std::function<std::optional<ProcStat>(int pid)>;
    using ExeLookup = std::function<std::string(int pid)>; // canonical path, empty when unknown
    using InodeLookup = std::function<std::optional<std::uint64_t>(std::string_view tty)>;

    // Walks up from pid: the terminal is the nearest process's with one, the
    // application is the first ancestor above it without one.
    static Host find(int pid,
                     const StatLookup &stat,
                     const ExeLookup &exe,
                     const InodeLookup &inode);

    void addTo(Message &message) const;

    friend bool operator==(const Host &, const Host &) = default;
};
