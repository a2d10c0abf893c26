#pragma once

#include "Core/Sound/FoleySound.h"

#include <functional>

class Defaults;

// The user's rules for interface sounds, read afresh on every call.
struct FoleyRule
{
    static constexpr bool chimeDefault = true;
    static constexpr double volumeDefault = 0.8;
    static constexpr bool muteDuringCallsDefault = true;
    static constexpr bool swipeHapticsDefault = true;

    // The master volume in 0...1; 0 silences everything, previews too.
    static double volume(const Defaults &defaults);

    // Whether a sound may play now: master switch, night, volume, its own
    // switch, then, while calls mute sounds, no call in progress. The call
    // test runs only when its answer matters.
    static bool allows(const Defaults &defaults,
                       FoleySound sound,
                       bool night,
                       const std::function<bool()> &callInProgress);
};
