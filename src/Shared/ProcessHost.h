#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Terminal device names, shared by the command channel, the terminal source and
// the command-line tool.
namespace ProcessHost {

// "tty", an optional "s", then 1 to 5 digits; or "pts/" and 1 to 5 digits.
// The name goes into "/dev/…", so nothing else is accepted.
bool isTTYName(std::string_view name);

// The inode of the character device "/dev/<name>", links not followed.
std::optional<std::uint64_t> ttyInode(std::string_view name);

} // namespace ProcessHost
