/*
 * Accepts tray item registrations over D-Bus, remembers them and announces each one with a signal.
 * A host is reported as present from the start, so items need not wait for one.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

// Stands in for the desktop's tray host on the private bus.
class FakeStatusNotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
    QString sender;

    // Takes the tray host's name and object on the bus.
    bool serve(QDBusConnection &bus)
    {
        // The object is registered before the name, so a client that reacts to the name finds it
        // in place. If the object fails, the name is not claimed.
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"),
                                  this,
                                  QDBusConnection::ExportAllSlots
                                      | QDBusConnection::ExportAllProperties
                                      | QDBusConnection::ExportAllSignals)
               && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

public slots:
    // Qt fills in the message parameter, which is not part of the D-Bus signature. It gives the
    // caller's unique bus name, whatever text was passed as service.
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        sender = message.service();
        m_items.append(service);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};
