#pragma once

#include "Core/Settings/Defaults.h"
#include "Faces/Backdrops/BackdropPower.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakePowerState.h"

#include <QTemporaryDir>

// What a settings-driven backdrop needs: its settings in a folder of their
// own, a battery and a power state the test sets.
struct BackdropRig
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    FakeBatterySource battery;
    FakePowerState state;
    BackdropPower power{battery, state};
    BackdropReselection reselection;
};
