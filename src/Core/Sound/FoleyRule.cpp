#include "Core/Sound/FoleyRule.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <algorithm>
#include <cmath>

// Missing or wrongly typed values read as the defaults here, whether or not
// registerDefaults ran, so an unregistered store never silences everything.
static bool flag(const Defaults &defaults, const QString &key, bool fallback)
{
    return defaults.storedBool(key).value_or(fallback);
}

void FoleyRule::registerDefaults(Defaults &defaults)
{
    using Type = Defaults::Type;
    defaults.registerDefault(SettingKey::chime, Type::Bool, chimeDefault);
    defaults.registerDefault(SettingKey::soundVolume, Type::Double, volumeDefault);
    defaults.registerDefault(SettingKey::muteDuringCalls, Type::Bool, muteDuringCallsDefault);
    defaults.registerDefault(SettingKey::swipeHaptics, Type::Bool, swipeHapticsDefault);
    for (FoleySound sound : allFoleySounds)
        defaults.registerDefault(SettingKey::sound(sound), Type::Bool, onByDefault(sound));
}

double FoleyRule::volume(const Defaults &defaults)
{
    const double v = defaults.storedDouble(SettingKey::soundVolume).value_or(volumeDefault);
    if (!std::isfinite(v))
        return volumeDefault;
    return std::clamp(v, 0.0, 1.0);
}

bool FoleyRule::allows(const Defaults &defaults,
                       FoleySound sound,
                       bool night,
                       const std::function<bool()> &callInProgress)
{
    if (!flag(defaults, SettingKey::chime, chimeDefault) || night || volume(defaults) <= 0
        || !flag(defaults, SettingKey::sound(sound), onByDefault(sound)))
        return false;
    if (!flag(defaults, SettingKey::muteDuringCalls, muteDuringCallsDefault))
        return true;
    return !(callInProgress && callInProgress());
}
