#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

class BatterySource;
class Clock;
class ContinuousSleep;
class Defaults;

// Ends a display the user stepped away from after "displayOffHours", or
// when the battery drains: after half an hour on battery unless
// "alsoOnBattery", and at a low charge whatever the setting.
class DisplayLimits final : public QObject
{
    Q_OBJECT

public:
    DisplayLimits(const Defaults &defaults,
                  const BatterySource &battery,
                  const Clock &clock,
                  QObject *parent = nullptr);

    // Watches a display opened at shownAt; the first pass runs at once.
    void start(const QDateTime &shownAt);
    void stop();
    bool isWatching() const { return m_watching; }
    // One pass; its sleep calls it again, tests call it by hand.
    void check();

signals:
    void reached();

private:
    const Defaults &m_defaults;
    const BatterySource &m_battery;
    const Clock &m_clock;
    ContinuousSleep *m_sleep;
    QDateTime m_shownAt;
    std::optional<QDateTime> m_batterySince;
    bool m_watching = false;
};
