/*
 * Passes each Activated message of the portal on as it came, together with the steady-clock time
 * in milliseconds at which it was heard.
 */
#include "Platform/Linux/PortalActivations.h"

#include <chrono>

void PortalActivations::listen(QDBusConnection session)
{
    session.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                    QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                    QStringLiteral("Activated"),
                    this,
                    SLOT(onActivated(QDBusMessage)));
}

void PortalActivations::onActivated(const QDBusMessage &message)
{
    // Taken first, so that work done by receivers does not count.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    emit heard(message, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
