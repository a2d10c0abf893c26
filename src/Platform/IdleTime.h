#pragma once

#include <chrono>
#include <optional>
#include <string_view>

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

// Where the idle time is read. In a Wayland session the X server (XWayland)
// sees only X clients' input, so the compositor's own count comes first.
enum class IdleSource { XServer, Mutter, Kde, None };

struct IdleSources
{
    bool wayland = false;
    bool xServer = false;
    bool mutter = false;
    bool kde = false;
};

IdleSource chooseIdleSource(const IdleSources &offered);
std::string_view idleSourceName(IdleSource source);
