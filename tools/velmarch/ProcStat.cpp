#include "velmarch/ProcStat.h"

#include <charconv>
#include <vector>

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
    // The command name may hold spaces and parentheses, so fields start after the last ")".
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::vector<std::string_view> fields;
    std::string_view rest = line.substr(close + 1);
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    // state ppid pgrp session tty_nr … starttime is the 20th field after the name.
    if (fields.size() < 20)
        return std::nullopt;
    const auto ppid = number<int>(fields[1]);
    const auto ttyNr = number<int>(fields[4]);
    const auto start = number<std::uint64_t>(fields[19]);
    if (!ppid || !ttyNr || !start)
        return std::nullopt;
    return ProcStat{*ppid, *ttyNr, *start};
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
