#pragma once

#include <QObject>

// The system's low-power mode and news of power-source changes (plugged in,
// unplugged, battery level). The signals fire only while watching, which
// the backdrops do only while one of them may move.
class PowerState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the system has no such mode or cannot tell.
    virtual bool isLowPowerMode() const = 0;
    virtual void setWatching(bool watching) = 0;

signals:
    void lowPowerModeChanged();
    void powerSourceChanged();
};
