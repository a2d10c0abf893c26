#pragma once

#include <array>
#include <string_view>

// What the command-line tool and the application agree on for job messages.
namespace Wire {

inline constexpr std::string_view name = "com.velmarch.command";

// Job ids from outside the application begin with one of these.
inline constexpr std::array<std::string_view, 6>
    prefixes{"claude:", "codex:", "gemini:", "cursor:", "antigravity:", "cmd:"};

// The session-bus method that carries one message, an a{ss} dictionary.
inline constexpr std::string_view busName = "com.velmarch.Velmarch";
inline constexpr std::string_view objectPath = "/com/velmarch/Velmarch";
inline constexpr std::string_view interface = "com.velmarch";
inline constexpr std::string_view member = "command";

bool hasPrefix(std::string_view id);

} // namespace Wire
