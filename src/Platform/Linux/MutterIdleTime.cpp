/*
 * Asks Mutter over D-Bus how long the user has been idle, with a fresh call each time and nothing
 * cached.
 */
#include "Platform/Linux/MutterIdleTime.h"

#include "Platform/Linux/DBusValue.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

static const QString s_service = QStringLiteral("org.gnome.Mutter.IdleMonitor");

MutterIdleTime::MutterIdleTime(QDBusConnection session)
    : m_session(std::move(session))
{}

bool MutterIdleTime::isAvailable() const
{
    // The connection is tested first, because interface() is of use only on a connected bus.
    return m_session.isConnected() && m_session.interface()->isServiceRegistered(s_service);
}

std::optional<std::chrono::milliseconds> MutterIdleTime::sinceLastInput()
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(s_service,
                                         QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                         s_service,
                                         QStringLiteral("GetIdletime"));
    // Blocks the calling thread for up to a second.
    const QDBusMessage reply = m_session.call(call, QDBus::Block, 1000);
    // An error, a timeout or another type gives no value rather than zero, which would mean input
    // just now.
    if (reply.type() != QDBusMessage::ReplyMessage
        || !DBusValue::has(reply, "t", "Mutter's idle monitor", "the idle time"))
        return std::nullopt;
    return std::chrono::milliseconds(reply.arguments().constFirst().toULongLong());
}
