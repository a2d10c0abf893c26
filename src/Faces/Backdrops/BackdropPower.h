#pragma once

#include "Platform/BatterySource.h"

#include <QObject>

#include <optional>

class PowerState;

// The one power watcher behind every moving backdrop. It watches the system
// only while it has followers; without followers it reports low power, so
// nothing moves on stale news. Main thread only.
class BackdropPower final : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; both outlive the watcher.
    BackdropPower(const BatterySource &battery, PowerState &state, QObject *parent = nullptr);
    ~BackdropPower() override;

    void start();
    void stop();
    void refresh();

    bool lowPower() const { return m_lowPower; }
    const std::optional<BatterySource::Reading> &battery() const { return m_battery; }
    int followers() const { return m_followers; }

signals:
    void changed();

private:
    const BatterySource &m_source;
    PowerState &m_state;
    bool m_lowPower = true;
    std::optional<BatterySource::Reading> m_battery;
    int m_followers = 0;
    QList<QMetaObject::Connection> m_connections;
};
