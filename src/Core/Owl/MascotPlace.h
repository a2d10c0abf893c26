#pragma once

#include <QString>

#include <array>
#include <optional>

class Defaults;

// Where the corner owl sits, stored by raw value under "mascot".
enum class MascotPlace { Off, BottomTrailing, BottomLeading };

inline constexpr std::array<MascotPlace, 3> allMascotPlaces{MascotPlace::Off,
                                                            MascotPlace::BottomTrailing,
                                                            MascotPlace::BottomLeading};

QString rawValue(MascotPlace place);
std::optional<MascotPlace> mascotPlaceNamed(const QString &raw);
// The stored place; missing or unknown text counts as bottomTrailing.
MascotPlace mascotPlaceIn(const Defaults &defaults);
