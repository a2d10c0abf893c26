#include "velmarch/Tool.h"

namespace Tool {

static constexpr std::string_view s_help
    = "usage: velmarch run -- <command…> | status <text> | --help\n";

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err)
{
    if (!args.empty() && args.front() == "--help") {
        out << s_help;
        return 0;
    }
    err << s_help;
    return 2;
}

} // namespace Tool
