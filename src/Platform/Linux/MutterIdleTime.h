#pragma once

#include "Platform/IdleTime.h"

#include <QDBusConnection>

// GNOME's idle monitor: it sees Wayland input too.
class MutterIdleTime final : public IdleTime
{
public:
    explicit MutterIdleTime(QDBusConnection session);

    bool isAvailable() const;
    std::optional<std::chrono::milliseconds> sinceLastInput() override;

private:
    QDBusConnection m_session;
};
