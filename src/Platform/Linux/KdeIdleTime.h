#pragma once

#include "Platform/IdleTime.h"

#include <QDBusConnection>

// KDE Plasma's idle time, which counts Wayland input too: its screen locker
// answers the screensaver interface's session idle time, in milliseconds.
class KdeIdleTime final : public IdleTime
{
public:
    explicit KdeIdleTime(QDBusConnection session);

    bool isAvailable() const;
    std::optional<std::chrono::milliseconds> sinceLastInput() override;

private:
    QDBusConnection m_session;
};
