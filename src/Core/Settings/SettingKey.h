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

    // Away
    static constexpr char signal[] = "signal";
    static constexpr char flipGloss[] = "flipGloss";
    static constexpr char flipRadius[] = "flipRadius";

    // Note, timers and photos
    static constexpr char note[] = "note";
    static constexpr char timer[] = "timer";
    static constexpr char pomodoroFocus[] = "pomodoroFocus";
    static constexpr char pomodoroBreak[] = "pomodoroBreak";
    static constexpr char pomodoroLongBreak[] = "pomodoroLongBreak";
    static constexpr char photosSource[] = "photosSource";
    static constexpr char photosFolder[] = "photosFolder";
    static constexpr char photosAlbum[] = "photosAlbum";
    static constexpr char photosInterval[] = "photosInterval";
};
