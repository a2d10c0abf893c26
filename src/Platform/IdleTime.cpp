/*
 * Turns an optional idle reading into plain seconds, and picks the source to read by a fixed order
 * of preference.
 */
#include "Platform/IdleTime.h"

double idleSeconds(IdleTime *idle)
{
    if (!idle)
        return 0;
    const std::optional<std::chrono::milliseconds> since = idle->sinceLastInput();
    // 1500 ms becomes 1.5.
    return since ? double(since->count()) / 1000.0 : 0.0;
}

IdleSource chooseIdleSource(const IdleSources &offered)
{
    if (offered.wayland) {
        if (offered.mutter)
            return IdleSource::Mutter;
        if (offered.kde)
            return IdleSource::Kde;
    }
    // Also the fallback in a Wayland session that offers neither compositor count.
    if (offered.xServer)
        return IdleSource::XServer;
    // Reached only outside Wayland and without an X server; Kde is not considered there.
    if (offered.mutter)
        return IdleSource::Mutter;
    return IdleSource::None;
}

std::string_view idleSourceName(IdleSource source)
{
    switch (source) {
    case IdleSource::XServer:
        return "the X server";
    case IdleSource::Mutter:
        return "GNOME's idle monitor";
    case IdleSource::Kde:
        return "Plasma's screen locker";
    case IdleSource::None:
        break;
    }
    return "nothing";
}
