#pragma once

#include <chrono>
#include <optional>

// One toggle per press of the shortcut: whatever happened within the gap of
// the last thing heard (a held key's repeats, a desktop's burst of
// activations) belongs to the same press. Times are when things happened,
// not when a busy event loop got to them, so a slow toggle neither merges
// the presses queued behind it nor splits a burst.
class PressGap final
{
public:
    static constexpr std::chrono::milliseconds Gap{300};

    // Whether something that happened at `at`, on the source's own monotonic
    // clock, is a new press.
    bool take(std::chrono::milliseconds at);

private:
    std::optional<std::chrono::milliseconds> m_last;
};
