/*
 * Holds a low power flag a test controls; setLowPower() signals even when the value stays the
 * same, while writing the field directly is silent.
 */
#pragma once

#include "Platform/PowerState.h"

class FakePowerState final : public PowerState
{
    Q_OBJECT

public:
    bool lowPower = false;
    bool watching = false;

    bool isLowPowerMode() const override { return lowPower; }
    void setWatching(bool on) override { watching = on; }

    void setLowPower(bool on)
    {
        lowPower = on;
        emit lowPowerModeChanged();
    }
    void announcePowerSource() { emit powerSourceChanged(); }
};
