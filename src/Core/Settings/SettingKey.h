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

    // Breaks
    static constexpr char breaksOn[] = "breaksOn";
    static constexpr char breakEvery[] = "breakEvery";
    static constexpr char breakSeconds[] = "breakSeconds";
    static constexpr char stretchOn[] = "stretchOn";
    static constexpr char stretchEvery[] = "stretchEvery";
    static constexpr char stretchMinutes[] = "stretchMinutes";
    static constexpr char breakStrict[] = "breakStrict";
    static constexpr char smartPause[] = "smartPause";
    static constexpr char officeHours[] = "officeHours";
    static constexpr char officeDays[] = "officeDays";
    static constexpr char officeStart[] = "officeStart";
    static constexpr char officeEnd[] = "officeEnd";
    static constexpr char breakMessage[] = "breakMessage";
    static constexpr char breakEyeDot[] = "breakEyeDot";
    static constexpr char breakOwl[] = "breakOwl";
    static constexpr char breakStats[] = "breakStats";
    static constexpr char breakStatsUnreadable[] = "breakStats.unreadable";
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
    // Seconds the lyrics run later than the player's position.
    static constexpr char lyricsDelay[] = "lyricsDelay";
};
