#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace Tool {

// The whole tool: args without the program name; returns the exit status.
int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err);

} // namespace Tool
