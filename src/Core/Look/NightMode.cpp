/*
 * Decides whether the night palette applies, and reads the settings that decision needs. The
 * readers turn stored values into a mode, hours and an optional place; isNight() then works from
 * its arguments alone, so the same inputs give the same answer to each caller. Mode names go
 * through one table in both directions.
 */
#include "Core/Look/NightMode.h"

#include "Core/EnumNames.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QDateTime>
#include <QTimeZone>

#include <array>

namespace {

constexpr EnumName<NightMode> s_rows[] = {
    {NightMode::Off, "off"},
    {NightMode::Automatic, "automatic"},
    {NightMode::Hours, "hours"},
    {NightMode::Always, "always"},
};
constexpr EnumNames<NightMode> s_names{s_rows};

} // namespace

const QList<NightMode> &allNightModes()
{
    static const QList<NightMode> modes = s_names.values();
    return modes;
}

QString storedName(NightMode mode)
{
    return s_names.stored(mode);
}

std::optional<NightMode> nightModeFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

NightMode nightMode(const Defaults &defaults)
{
    const std::optional<QString> name = defaults.storedString(SettingKey::nightMode);
    // A missing name and an unknown one both fall back to Automatic.
    return (name ? nightModeFromStoredName(*name) : std::nullopt).value_or(NightMode::Automatic);
}

NightHours nightHours(const Defaults &defaults)
{
    NightHours hours;
    // Each bound is replaced on its own, so a missing one keeps its default: 1260 is 21:00 and 360
    // is 06:00.
    if (const std::optional<qint64> start = defaults.storedInteger(SettingKey::nightStart))
        hours.start = *start;
    if (const std::optional<qint64> end = defaults.storedInteger(SettingKey::nightEnd))
        hours.end = *end;
    return hours;
}

std::optional<Sun::Place> weatherPlace(const Defaults &defaults)
{
    const std::optional<QString> name = defaults.storedString(SettingKey::weatherPlace);
    if (!name || name->isEmpty())
        return std::nullopt;
    return Sun::Place{defaults.doubleValue(SettingKey::weatherLatitude),
                      defaults.doubleValue(SettingKey::weatherLongitude)};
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
        // The start belongs to the night and the end does not. From 1260 to 360 the span crosses
        // midnight, so the test below accepts 1380 (23:00) and 120 (02:00) but not 360 or 720.
        // Equal bounds also land there and make it night all day.
        if (hours.start < hours.end)
            return hours.start <= minute && minute < hours.end;
        return minute >= hours.start || minute < hours.end;
    }
    case NightMode::Automatic:
        break;
    }

    // Without a place there is no sunrise to compute, so night runs from 21:00 up to 06:00 in the
    // given zone.
    if (!place) {
        const int hour = now.toTimeZone(zone).time().hour();
        return hour < 6 || hour >= 21;
    }
    const Sun::Day day = Sun::day(now, place->latitude, place->longitude, zone);
    // Where the sun stays up or down all day, the answer is fixed before sunrise and sunset are
    // looked at.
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
