/*
 * Converts the corner owl's place to and from its stored text and reads the chosen place from the
 * settings. One table serves both directions, so after renaming a row, text stored earlier would
 * fall back to the default.
 */
#include "Core/Owl/MascotPlace.h"

#include "Core/EnumNames.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

static constexpr EnumName<MascotPlace> s_rows[] = {
    {MascotPlace::Off, "off"},
    {MascotPlace::BottomTrailing, "bottomTrailing"},
    {MascotPlace::BottomLeading, "bottomLeading"},
};
static constexpr EnumNames<MascotPlace> s_names{s_rows};

QString rawValue(MascotPlace place)
{
    return s_names.stored(place);
}

std::optional<MascotPlace> mascotPlaceNamed(const QString &raw)
{
    return s_names.fromStored(raw);
}

MascotPlace mascotPlaceIn(const Defaults &defaults)
{
    // An unknown name reads as the shipped place.
    return mascotPlaceNamed(defaults.string(SettingKey::mascot))
        .value_or(MascotPlace::BottomTrailing);
}
