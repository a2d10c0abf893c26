#pragma once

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

    // Calendar face
    static constexpr char calendarHidesNames[] = "calendarHidesNames";

    // Away
    static constexpr char signal[] = "signal";
    static constexpr char flipGloss[] = "flipGloss";
    static constexpr char flipRadius[] = "flipRadius";
};
