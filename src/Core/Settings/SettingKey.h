#pragma once

#include "Core/Faces/Face.h"
#include "Core/Jobs/WatchedSource.h"
#include "Core/Sound/FoleySound.h"

#include <QString>

// The name of every stored setting. Each one is a row of the settings table;
// readers and writers use these names, never a spelled-out key.
struct SettingKey
{
    // Starting and ending the display
    static constexpr char autoStart[] = "autoStart";
    static constexpr char idleMinutes[] = "idleMinutes";
    static constexpr char alsoOnBattery[] = "alsoOnBattery";
    static constexpr char pausedUntil[] = "pausedUntil";
    static constexpr char lidStart[] = "lidStart";
    static constexpr char lidThreshold[] = "lidThreshold";
    static constexpr char signal[] = "signal";
    static constexpr char burnInShift[] = "burnInShift";
    static constexpr char displayOffHours[] = "displayOffHours";
    static constexpr char lockAfterMinutes[] = "lockAfterMinutes";
    static constexpr char lockOnReturnMinutes[] = "lockOnReturnMinutes";
    static constexpr char welcomeSeen[] = "welcomeSeen";
    static constexpr char hotKey[] = "hotKey";

    // Screens
    static constexpr char displayName[] = "displayName";
    static constexpr char displayUUID[] = "displayUUID";
    static constexpr char permanentDisplay[] = "permanentDisplay";

    // Look
    static constexpr char theme[] = "theme";
    static constexpr char customAccent[] = "customAccent";
    static constexpr char nightMode[] = "nightMode";
    static constexpr char nightStart[] = "nightStart";
    static constexpr char nightEnd[] = "nightEnd";

    // Weather place
    static constexpr char weatherPlace[] = "weatherPlace";
    static constexpr char weatherLatitude[] = "weatherLatitude";
    static constexpr char weatherLongitude[] = "weatherLongitude";

    // Faces
    static constexpr char faceOrder[] = "faceOrder";
    static constexpr char facesOn[] = "facesOn";
    static constexpr char currentFace[] = "currentFace";
    static constexpr char typeScale[] = "typeScale";
    static constexpr char widgetBoards[] = "widgetBoards";
    // "deck." followed by a board face's stored name: that board's two faces
    // as kept by older versions; only ever read.
    static QString deck(Face board);
    static constexpr char mascot[] = "mascot";
    // "style." followed by the face's stored name: the look it shows.
    static QString style(Face face);

    // Clocks
    static constexpr char clockFont[] = "clockFont";
    static constexpr char clockHours[] = "clockHours";
    static constexpr char clockSeconds[] = "clockSeconds";
    static constexpr char braunDial[] = "braunDial";
    static constexpr char analogSweep[] = "analogSweep";
    static constexpr char worldCities[] = "worldCities";
    static constexpr char flipGloss[] = "flipGloss";
    static constexpr char flipRadius[] = "flipRadius";

    // Backdrops
    static constexpr char backdrop[] = "backdrop";
    static constexpr char backdropFile[] = "backdropFile";
    static constexpr char backdropBlur[] = "backdropBlur";
    static constexpr char backdropDim[] = "backdropDim";

    // Sounds
    static constexpr char chime[] = "chime";
    static constexpr char soundVolume[] = "soundVolume";
    static constexpr char muteDuringCalls[] = "muteDuringCalls";
    static constexpr char swipeHaptics[] = "swipeHaptics";
    // "sound." followed by the sound's stored name: that sound's own switch.
    static QString sound(FoleySound sound);

    // Windows: where the settings window was last left.
    static constexpr char settingsWindowFrame[] = "windowFrame.VelmarchSettings";

    // Calendar face
    static constexpr char calendarHidesNames[] = "calendarHidesNames";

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

    // Desk widgets: days since a date and the status card
    static constexpr char daysSinceTitle[] = "daysSinceTitle";
    // Seconds since 1970; 0 or less: no date set.
    static constexpr char daysSinceDate[] = "daysSinceDate";
    static constexpr char statusText[] = "statusText";
    // A widget tint's stored name.
    static constexpr char statusTint[] = "statusTint";

    // Countdown widget: the event's title and its date in seconds since
    // 1970; 0 or less means none.
    static constexpr char countdownTitle[] = "countdownTitle";
    static constexpr char countdownDate[] = "countdownDate";

    // Sources of jobs
    static constexpr char downloadsAllowed[] = "downloadsAllowed";
    static constexpr char terminalThreshold[] = "terminalThreshold";
    // "watch." followed by the source's raw value: whether it is watched.
    static QString watch(WatchedSource source);

    static constexpr char widgetBoardsUnreadable[] = "widgetBoards.unreadable";
};
