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
