#pragma once

#include "Platform/PowerState.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

class QDBusMessage;
class QDBusServiceWatcher;

// Low-power mode is power-profiles-daemon's "power-saver" profile; power
// source news comes from UPower's PropertiesChanged.
class PowerProfilesPowerState final : public PowerState
{
    Q_OBJECT

public:
    explicit PowerProfilesPowerState(QDBusConnection system, QObject *parent = nullptr);
    ~PowerProfilesPowerState() override;

    bool isLowPowerMode() const override { return m_lowPower; }
    void setWatching(bool watching) override;

    // Whether a profile value read from the daemon means low power.
    static bool isPowerSaver(const QVariant &activeProfile);

private slots:
    // D-Bus signals connect by name.
    void profilesChanged(const QString &interface,
                         const QVariantMap &changed,
                         const QStringList &invalidated);
    void upowerChanged(const QString &interface,
                       const QVariantMap &changed,
                       const QStringList &invalidated);

private:
    void readProfile();
    void setLowPower(bool lowPower);

    QDBusConnection m_system;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_watching = false;
    bool m_lowPower = false;
};
