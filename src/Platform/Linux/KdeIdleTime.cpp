/*
 * Asks Plasma over the session bus how long the user has been idle. isAvailable() wants both the
 * shared screensaver name and Plasma's own to be registered; sinceLastInput() does not repeat that
 * check, and makes a blocking call.
 */
#include "Platform/Linux/KdeIdleTime.h"

#include "Platform/Linux/DBusValue.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString s_service = QStringLiteral("org.freedesktop.ScreenSaver");
// Only Plasma's locker owns this beside the shared name; other desktops'
// screensaver services leave the idle time unanswered.
const QString s_plasma = QStringLiteral("org.kde.screensaver");

} // namespace

KdeIdleTime::KdeIdleTime(QDBusConnection session)
    : m_session(std::move(session))
{}

bool KdeIdleTime::isAvailable() const
{
    // Tested first because interface() is null on a connection that is not open.
    if (!m_session.isConnected())
        return false;
    QDBusConnectionInterface *bus = m_session.interface();
    return bus->isServiceRegistered(s_plasma) && bus->isServiceRegistered(s_service);
}

std::optional<std::chrono::milliseconds> KdeIdleTime::sinceLastInput()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(s_service,
                                                             QStringLiteral("/ScreenSaver"),
                                                             s_service,
                                                             QStringLiteral("GetSessionIdleTime"));
    // Holds up the calling thread for at most one second.
    const QDBusMessage reply = m_session.call(call, QDBus::Block, 1000);
    // A failed or mistyped reply gives nothing instead of zero, which would read as input just
    // now. A reply of 90000 means 90 seconds.
    if (reply.type() != QDBusMessage::ReplyMessage
        || !DBusValue::has(reply, "u", "the screen saver", "the idle time"))
        return std::nullopt;
    return std::chrono::milliseconds(reply.arguments().constFirst().toUInt());
}
