/*
 * Builds one value from three stored settings. A clock or font name that matches no known choice
 * falls back to the value the fresh struct already holds.
 */
#include "Core/Clocks/ClockOptions.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

namespace {} // namespace

ClockOptions ClockOptions::read(const Defaults &defaults)
{
    ClockOptions options;
    options.hours = clockHoursFromStoredName(defaults.string(SettingKey::clockHours))
                        .value_or(options.hours);
    options.seconds = defaults.boolValue(SettingKey::clockSeconds);
    options.font = clockFontFromStoredName(defaults.string(SettingKey::clockFont))
                       .value_or(options.font);
    return options;
}
