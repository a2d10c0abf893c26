/*
 * Classifies single words of a command line against small constant tables. A caller can step over
 * a wrapper and its options, asking takesValue() whether the next word belongs to an option, and
 * so reach the command that does the work. Words are compared whole and case-sensitively, so a
 * program given with its path is not recognised.
 */
#include "Shared/CommandWords.h"

#include <algorithm>
#include <array>
#include <span>

namespace CommandWords {

// The span only points at its option list, so the list must have static storage like the arrays
// below.
struct Wrapper
{
    std::string_view name;
    std::span<const std::string_view> valueOptions;
};

// Only the spellings whose value is a separate word belong here. "--format=%e" carries its own
// value and matches nothing, so the word after it is not swallowed.
static constexpr std::string_view s_timeValues[] = {"-f", "--format", "-o", "--output"};
static constexpr std::string_view s_niceValues[] = {"-n", "--adjustment"};
static constexpr std::array<Wrapper, 3> s_wrappers{{
    {"time", s_timeValues},
    {"nohup", {}},
    {"nice", s_niceValues},
}};

static constexpr std::array<std::string_view, 15> s_interpreters{"sh",
                                                                 "bash",
                                                                 "zsh",
                                                                 "fish",
                                                                 "dash",
                                                                 "ksh",
                                                                 "tcsh",
                                                                 "csh",
                                                                 "nu",
                                                                 "node",
                                                                 "ruby",
                                                                 "perl",
                                                                 "php",
                                                                 "lua",
                                                                 "osascript"};

static const Wrapper *wrapperNamed(std::string_view name)
{
    const auto found = std::find_if(s_wrappers.cbegin(), s_wrappers.cend(), [&](const Wrapper &w) {
        return w.name == name;
    });
    // The pointer leads into the constant table and stays valid for the whole run.
    return found == s_wrappers.cend() ? nullptr : &*found;
}

bool isWrapper(std::string_view name)
{
    return wrapperNamed(name) != nullptr;
}

// For "nice -n 10 make", nice and "-n" give true, so "10" is skipped and "make" is the command. An
// unknown wrapper gives false.
bool takesValue(std::string_view wrapper, std::string_view option)
{
    const Wrapper *known = wrapperNamed(wrapper);
    return known
           && std::find(known->valueOptions.begin(), known->valueOptions.end(), option)
                  != known->valueOptions.end();
}

bool isInterpreter(std::string_view name)
{
    // The prefix test covers versioned names such as "python3.12" without listing them.
    return std::find(s_interpreters.cbegin(), s_interpreters.cend(), name) != s_interpreters.cend()
           || name.starts_with("python");
}

} // namespace CommandWords
