#include "Core/Look/NightMode.h"

#include "Core/Settings/Defaults.h"

#include <QDateTime>
#include <QTimeZone>

#include <array>

namespace {

constexpr std::array<const char *, 4> s_names = {"off", "automatic", "hours", "always"};

const QString s_modeKey = QStringLiteral("nightMode");
const QString s_startKey = QStringLiteral("nightStart");
const QString s_endKey = QStringLiteral("nightEnd");
const QString s_placeKey = QStringLiteral("weatherPlace");
const QString s_latitudeKey = QStringLiteral("weatherLatitude");
const QString s_longitudeKey = QStringLiteral("weatherLongitude");

} // namespace

const QList<NightMode> &allNightModes()
{
    static const QList<NightMode> modes = {NightMode::Off,
                                           NightMode::Automatic,
                                           NightMode::Hours,
                                           NightMode::Always};
    return modes;
}

QString storedName(NightMode mode)
{
    return QString::fromLatin1(s_names[std::size_t(mode)]);
}

std::optional<NightMode> nightModeFromStoredName(const QString &name)
{
    for (NightMode mode : allNightModes()) {
        if (name == QLatin1String(s_names[std::size_t(mode)]))
            return mode;
    }
    return std::nullopt;
}

NightMode nightMode(const Defaults &defaults)
{
    const std::optional<QString> name = defaults.storedString(s_modeKey);
    return (name ? nightModeFromStoredName(*name) : std::nullopt).value_or(NightMode::Automatic);
}

NightHours nightHours(const Defaults &defaults)
{
    NightHours hours;
    if (const std::optional<qint64> start = defaults.storedInteger(s_startKey))
        hours.start = *start;
    if (const std::optional<qint64> end = defaults.storedInteger(s_endKey))
        hours.end = *end;
    return hours;
}

std::optional<Sun::Place> weatherPlace(const Defaults &defaults)
{
    const std::optional<QString> name = defaults.storedString(s_placeKey);
    if (!name || name->isEmpty())
        return std::nullopt;
    return Sun::Place{defaults.doubleValue(s_latitudeKey), defaults.doubleValue(s_longitudeKey)};
}

bool isNight(NightMode mode,
             const QDateTime &now,
             const std::optional<Sun::Place> &place,
             const NightHours &hours,
             const QTimeZone &zone)
{
    switch (mode) {
    case NightMode::Off:
        return false;
    case NightMode::Always:
        return true;
    case NightMode::Hours: {
        const QTime time = now.toTimeZone(zone).time();
        const int minute = time.hour() * 60 + time.minute();
        if (hours.start < hours.end)
            return hours.start <= minute && minute < hours.end;
        return minute >= hours.start || minute < hours.end;
    }
    case NightMode::Automatic:
        break;
    }

    if (!place) {
        const int hour = now.toTimeZone(zone).time().hour();
        return hour < 6 || hour >= 21;
    }
    const Sun::Day day = Sun::day(now, place->latitude, place->longitude, zone);
    switch (day.kind) {
    case Sun::Day::Kind::AlwaysUp:
        return false;
    case Sun::Day::Kind::AlwaysDown:
        return true;
    case Sun::Day::Kind::Normal:
        break;
    }
    return now < day.sunrise || now >= day.sunset;
}

void registerNightDefaults(Defaults &defaults)
{
    defaults.registerDefault(s_modeKey, Defaults::Type::String, QStringLiteral("automatic"));
    defaults.registerDefault(s_startKey, Defaults::Type::Integer, 1260);
    defaults.registerDefault(s_endKey, Defaults::Type::Integer, 360);
}

void registerWeatherPlaceDefaults(Defaults &defaults)
{
    defaults.registerDefault(s_placeKey, Defaults::Type::String, QString());
    defaults.registerDefault(s_latitudeKey, Defaults::Type::Double, 0.0);
    defaults.registerDefault(s_longitudeKey, Defaults::Type::Double, 0.0);
}
