/*
 * Remembers in one flag whether the display is held awake; holds do not nest, so one release ends
 * any number of them.
 */
#pragma once

#include "Platform/AwakeState.h"

class FakeAwakeState final : public AwakeState
{
public:
    bool holding = false;
    bool keptAwakeByOthers = false;
    bool saverActive = false;

    void holdDisplayAwake(const QString &) override { holding = true; }
    void releaseDisplayAwake() override { holding = false; }
    bool displayKeptAwakeByOthers() override { return keptAwakeByOthers; }
    bool screenSaverActive() override { return saverActive; }
};
