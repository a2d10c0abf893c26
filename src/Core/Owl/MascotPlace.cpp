#include "Core/Owl/MascotPlace.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

QString rawValue(MascotPlace place)
{
    switch (place) {
    case MascotPlace::Off:
        return QStringLiteral("off");
    case MascotPlace::BottomTrailing:
        return QStringLiteral("bottomTrailing");
    case MascotPlace::BottomLeading:
        return QStringLiteral("bottomLeading");
    }
    return {};
}

std::optional<MascotPlace> mascotPlaceNamed(const QString &raw)
{
    for (MascotPlace place : allMascotPlaces) {
        if (rawValue(place) == raw)
            return place;
    }
    return std::nullopt;
}

MascotPlace mascotPlaceIn(const Defaults &defaults)
{
    // An unknown name reads as the shipped place.
    return mascotPlaceNamed(defaults.string(SettingKey::mascot))
        .value_or(MascotPlace::BottomTrailing);
}
