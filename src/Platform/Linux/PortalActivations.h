#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

// Hears the desktop portal's shortcut activations on a thread of its own:
// where the portal gives no time stamp, the arrival on the bus is taken as
// the press's time, and a busy main thread must not move it.
class PortalActivations final : public QObject
{
    Q_OBJECT

public:
    // Call on the thread it was moved to, or before it is moved.
    void listen(QDBusConnection session);

signals:
    // Emitted on the listening thread; arrivedMs is on the steady clock.
    void heard(const QDBusMessage &message, qint64 arrivedMs);

private slots:
    void onActivated(const QDBusMessage &message);
};
