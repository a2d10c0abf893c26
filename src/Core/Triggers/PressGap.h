#pragma once

#include <chrono>
#include <optional>

// One toggle per press of the shortcut: whatever is heard within the gap of
// the last thing heard (a held key's repeats, a desktop's burst of
// activations) belongs to the same press.
class PressGap final
{
public:
    static constexpr std::chrono::milliseconds Gap{300};

    // Whether something heard at now, on a monotonic clock, is a new press.
    bool take(std::chrono::milliseconds now);
    // Counts as heard at now: what queued up while a slow toggle ran joins
    // the press that started it.
    void hold(std::chrono::milliseconds now) { m_last = now; }

private:
    std::optional<std::chrono::milliseconds> m_last;
};
