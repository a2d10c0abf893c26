#include "Shared/ProcStat.h"

#include <array>
#include <charconv>

template<typename T>
static std::optional<T> number(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<ProcStat> ProcStat::parse(std::string_view line)
{
    // The name may hold spaces and parentheses, so it runs to the last ")".
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string_view::npos || open < 1 || close == std::string_view::npos
        || close < open)
        return std::nullopt;
    // The poller splits a line of every process each few seconds: nothing is allocated.
    std::array<std::string_view, 20> fields;
    std::size_t count = 0;
    std::string_view rest = line.substr(close + 1);
    while (count < fields.size()) {
        const std::size_t start = rest.find_first_not_of(" \t\n");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \t\n"), rest.size());
        fields[count++] = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    // state ppid pgrp session tty_nr … utime stime … starttime is the 20th after the name.
    if (count < fields.size() || fields[0].size() != 1)
        return std::nullopt;
    std::string_view pidText = line.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ')
        pidText.remove_suffix(1);
    const auto pid = number<int>(pidText);
    const auto ppid = number<int>(fields[1]);
    const auto pgrp = number<int>(fields[2]);
    const auto ttyNr = number<int>(fields[4]);
    const auto utime = number<std::uint64_t>(fields[11]);
    const auto stime = number<std::uint64_t>(fields[12]);
    const auto start = number<std::uint64_t>(fields[19]);
    if (!pid || !ppid || !pgrp || !ttyNr || !utime || !stime || !start)
        return std::nullopt;
    ProcStat stat;
    stat.ppid = *ppid;
    stat.ttyNr = *ttyNr;
    stat.startTicks = *start;
    stat.pid = *pid;
    stat.pgrp = *pgrp;
    stat.state = fields[0][0];
    stat.utimeTicks = *utime;
    stat.stimeTicks = *stime;
    stat.name = std::string(line.substr(open + 1, close - open - 1));
    return stat;
}

std::string ProcStat::ttyName(int ttyNr)
{
    const unsigned device = static_cast<unsigned>(ttyNr);
    const unsigned major = (device >> 8) & 0xfff;
    const unsigned minor = (device & 0xff) | ((device >> 12) & 0xfff00);
    // Unix 98 pseudo-terminal slaves use majors 136 to 143, 256 minors each.
    if (major >= 136 && major <= 143)
        return "pts/" + std::to_string((major - 136) * 256 + minor);
    // Virtual consoles: major 4, minors 1 to 63.
    if (major == 4 && minor >= 1 && minor < 64)
        return "tty" + std::to_string(minor);
    return {};
}
