#pragma once

#include "Core/Faces/Face.h"
#include "Core/Sound/FoleySound.h"

#include <QString>

// Names of stored settings that more than one place reads or writes.
struct SettingKey
{
    // "sound." followed by the sound's stored name: that sound's own switch.
    static QString sound(FoleySound sound);

    static constexpr char chime[] = "chime";
    static constexpr char soundVolume[] = "soundVolume";
    static constexpr char muteDuringCalls[] = "muteDuringCalls";
    static constexpr char swipeHaptics[] = "swipeHaptics";

    // Away
    static constexpr char signal[] = "signal";
    static constexpr char flipGloss[] = "flipGloss";
    static constexpr char flipRadius[] = "flipRadius";

    // Widget boards
    static constexpr char widgetBoards[] = "widgetBoards";
    static constexpr char welcomeSeen[] = "welcomeSeen";
    // "deck." followed by a board face's stored name: that board's two faces
    // as kept by older versions; only ever read.
    static QString deck(Face board);
};
