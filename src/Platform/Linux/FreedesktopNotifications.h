#pragma once

#include "Platform/Notifications.h"

#include <QDBusConnection>

// org.freedesktop.Notifications on the session bus. Calls never wait for
// the answer; an error, or no server at all, is silence.
class FreedesktopNotifications final : public Notifications
{
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString SoundName = QStringLiteral("alarm-clock-elapsed");

    explicit FreedesktopNotifications(QDBusConnection bus);

    void post(const QString &title) override;

private:
    QDBusConnection m_bus;
};
