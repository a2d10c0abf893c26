/*
 * Turns stored settings and the circumstances of the moment into a yes or no for playing a sound.
 */
#include "Core/Sound/FoleyRule.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <algorithm>
#include <cmath>

double FoleyRule::volume(const Defaults &defaults)
{
    const double v = defaults.doubleValue(SettingKey::soundVolume);
    // Clamping alone would not catch NaN, and infinity would become full volume.
    if (!std::isfinite(v))
        return volumeDefault;
    return std::clamp(v, 0.0, 1.0);
}

bool FoleyRule::allows(const Defaults &defaults,
                       FoleySound sound,
                       bool night,
                       const std::function<bool()> &callInProgress)
{
    if (!defaults.boolValue(SettingKey::chime) || night || volume(defaults) <= 0
        || !defaults.boolValue(SettingKey::sound(sound)))
        return false;
    if (!defaults.boolValue(SettingKey::muteDuringCalls))
        return true;
    // An empty callback counts as no call.
    return !(callInProgress && callInProgress());
}
