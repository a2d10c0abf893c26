#include "Core/Clocks/ClockOptions.h"

#include "Core/Settings/Defaults.h"

namespace {

const QString s_hoursKey = QStringLiteral("clockHours");
const QString s_secondsKey = QStringLiteral("clockSeconds");
const QString s_fontKey = QStringLiteral("clockFont");

} // namespace

ClockOptions ClockOptions::read(const Defaults &defaults)
{
    ClockOptions options;
    options.hours = clockHoursFromStoredName(defaults.string(s_hoursKey)).value_or(options.hours);
    options.seconds = defaults.boolValue(s_secondsKey);
    options.font = clockFontFromStoredName(defaults.string(s_fontKey)).value_or(options.font);
    return options;
}

void registerClockDefaults(Defaults &defaults)
{
    defaults.registerDefault(s_fontKey, Defaults::Type::String, QStringLiteral("rounded"));
    defaults.registerDefault(s_hoursKey, Defaults::Type::String, QStringLiteral("auto"));
    defaults.registerDefault(s_secondsKey, Defaults::Type::Bool, false);
    defaults.registerDefault(QStringLiteral("braunDial"),
                             Defaults::Type::String,
                             QStringLiteral("dark"));
}
