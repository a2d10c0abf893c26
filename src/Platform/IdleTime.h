#pragma once

#include <chrono>
#include <optional>

// Time since the user last touched a key or the pointer.
class IdleTime
{
public:
    virtual ~IdleTime() = default;
    // None when the desktop does not tell: idle start is then unavailable.
    virtual std::optional<std::chrono::milliseconds> sinceLastInput() = 0;
};

// Seconds since the last input, for every rule that asks. Without an idle
// service, or when the desktop does not tell, it is 0: the user counts as
// present.
double idleSeconds(IdleTime *idle);
