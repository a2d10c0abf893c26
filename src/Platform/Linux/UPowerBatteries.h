#pragma once

#include "Platform/BatterySource.h"

#include <QDBusConnection>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

// The internal battery from UPower, cached from its PropertiesChanged
// signals so read() never calls the bus. While UPower is not running, read()
// falls back to the kernel's power-supply folder.
class UPowerBatteries final
    : public QObject
    , public BatterySource
{
    Q_OBJECT

public:
    explicit UPowerBatteries(
        QDBusConnection bus,
        const QString &powerSupplyFolder = QStringLiteral("/sys/class/power_supply"),
        QObject *parent = nullptr);

    std::optional<Reading> read() const override;
    bool isUPowerAvailable() const;

    // The first UPower device that is this machine's battery, given every
    // device's properties; onBattery is UPower's "OnBattery" when known.
    static std::optional<Reading> reading(const QList<QVariantMap> &devices,
                                          std::optional<bool> onBattery);
    // The same from the "uevent" texts of /sys/class/power_supply/*.
    static std::optional<Reading> reading(const QList<QByteArray> &uevents);

private slots:
    // D-Bus signals connect by name.
    void propertiesChanged(const QString &interface,
                           const QVariantMap &changed,
                           const QStringList &invalidated,
                           const QDBusMessage &message);
    void devicesChanged();

private:
    void refresh();
    void forget();
    void publish();
    QVariantMap properties(const QString &path, const QString &interface) const;

    QDBusConnection m_bus;
    QString m_powerSupplyFolder;
    QDBusServiceWatcher *m_watcher = nullptr;
    QStringList m_order;                   // as UPower lists them
    QHash<QString, QVariantMap> m_devices; // object path, properties
    std::optional<bool> m_onBattery;
    bool m_available = false;

    mutable QMutex m_mutex; // guards what read() returns
    bool m_cacheValid = false;
    std::optional<Reading> m_cache;
};
