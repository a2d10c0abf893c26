#pragma once

#include <QString>

// Whether a screen's display has gone to sleep (power saving).
class ScreenPower
{
public:
    virtual ~ScreenPower() = default;
    // connector is the output's name; a screen whose state cannot be read is awake.
    virtual bool isAsleep(const QString &connector) = 0;
};
