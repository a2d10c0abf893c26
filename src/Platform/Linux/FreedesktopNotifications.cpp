/*
 * Sends a title as a desktop notification over D-Bus, and does nothing when the bus is not
 * connected.
 */
#include "Platform/Linux/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

void FreedesktopNotifications::post(const QString &title)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service,
                                                       Path,
                                                       Service,
                                                       QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), SoundName}};
    // The order and types must match Notify's signature, hence the unsigned 0, which replaces no
    // earlier notification. The body and actions stay empty, and -1 leaves the display time to the
    // server.
    call << QStringLiteral("Velmarch") << 0u << QStringLiteral("com.velmarch.Velmarch") << title
         << QString() << QStringList() << hints << -1;
    m_bus.asyncCall(call);
}
