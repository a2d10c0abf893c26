#pragma once

#include <ostream>
#include <span>
#include <string_view>

class System;

namespace Tool {

// The whole tool: args without the program name; returns the exit status.
int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err);
int run(std::span<const std::string_view> args,
        std::ostream &out,
        std::ostream &err,
        System &system);

} // namespace Tool
