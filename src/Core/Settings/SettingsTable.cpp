#include "Core/Settings/SettingsTable.h"

#include "Core/Settings/SettingKey.h"
#include "Core/Sound/FoleyRule.h"
#include "Core/Sound/FoleySound.h"

using Type = Defaults::Type;

static QList<SettingRow> buildTable()
{
    QList<SettingRow> rows = {
        // Starting the display
        {u"autoStart"_qs, Type::Bool, true},
        {u"idleMinutes"_qs, Type::Integer, 5},
        {u"alsoOnBattery"_qs, Type::Bool, false},
        {u"pausedUntil"_qs, Type::Double, 0.0},
        {u"lidStart"_qs, Type::Bool, false},
        {u"lidThreshold"_qs, Type::Double, 130.0},
        {QString::fromLatin1(SettingKey::signal), Type::String, u"flood"_qs},
        {u"burnInShift"_qs, Type::Bool, true},

        // Screens
        {u"displayName"_qs, Type::String, QString()},
        {u"permanentDisplay"_qs, Type::Bool, false},

        // Look
        {u"theme"_qs, Type::String, u"dark"_qs},
        {u"customAccent"_qs, Type::String, QString()},
        {u"nightMode"_qs, Type::String, u"automatic"_qs},
        {u"nightStart"_qs, Type::Integer, 1260},
        {u"nightEnd"_qs, Type::Integer, 360},

        // Weather place
        {u"weatherPlace"_qs, Type::String, QString()},
        {u"weatherLatitude"_qs, Type::Double, 0.0},
        {u"weatherLongitude"_qs, Type::Double, 0.0},

        // Now playing
        {QString::fromLatin1(SettingKey::lyricsDelay), Type::Double, 0.0},

        // Clocks
        {u"clockFont"_qs, Type::String, u"rounded"_qs},
        {u"clockHours"_qs, Type::String, u"auto"_qs},
        {u"clockSeconds"_qs, Type::Bool, false},
        {u"braunDial"_qs, Type::String, u"dark"_qs},
        {u"analogSweep"_qs, Type::Bool, false},
        {u"worldCities"_qs, Type::String, QString()},
        {QString::fromLatin1(SettingKey::flipGloss), Type::Bool, true},
        {QString::fromLatin1(SettingKey::flipRadius), Type::Double, 0.5},

        // Backdrops
        {u"backdrop"_qs, Type::String, u"none"_qs},
        {u"backdropFile"_qs, Type::String, QString()},
        {u"backdropBlur"_qs, Type::Double, 12.0},
        {u"backdropDim"_qs, Type::Double, 0.55},

        // Note, timers and photos faces
        {QString::fromLatin1(SettingKey::note), Type::String, QString()},
        {QString::fromLatin1(SettingKey::timer), Type::Data, QByteArray()},
        {QString::fromLatin1(SettingKey::pomodoroFocus), Type::Integer, 25},
        {QString::fromLatin1(SettingKey::pomodoroBreak), Type::Integer, 5},
        {QString::fromLatin1(SettingKey::pomodoroLongBreak), Type::Integer, 15},
        {QString::fromLatin1(SettingKey::photosSource), Type::String, QString()},
        {QString::fromLatin1(SettingKey::photosFolder), Type::String, QString()},
        {QString::fromLatin1(SettingKey::photosAlbum), Type::String, QString()},
        {QString::fromLatin1(SettingKey::photosInterval), Type::Integer, 30},

        // Settings window and appearance
        {u"typeScale"_qs, Type::Double, 1.0},
        {u"mascot"_qs, Type::String, u"bottomTrailing"_qs},
        {u"displayOffHours"_qs, Type::Integer, 4},
        {u"windowFrame.VelmarchSettings"_qs, Type::Data, QByteArray()},

        // Sounds
        {QString::fromLatin1(SettingKey::chime), Type::Bool, FoleyRule::chimeDefault},
        {QString::fromLatin1(SettingKey::soundVolume), Type::Double, FoleyRule::volumeDefault},
        {QString::fromLatin1(SettingKey::muteDuringCalls),
         Type::Bool,
         FoleyRule::muteDuringCallsDefault},
        {QString::fromLatin1(SettingKey::swipeHaptics), Type::Bool, FoleyRule::swipeHapticsDefault},

        // Breaks
        {QString::fromLatin1(SettingKey::breaksOn), Type::Bool, false},
        {QString::fromLatin1(SettingKey::breakEvery), Type::Integer, 20},
        {QString::fromLatin1(SettingKey::breakSeconds), Type::Integer, 20},
        {QString::fromLatin1(SettingKey::stretchOn), Type::Bool, true},
        {QString::fromLatin1(SettingKey::stretchEvery), Type::Integer, 60},
        {QString::fromLatin1(SettingKey::stretchMinutes), Type::Integer, 5},
        {QString::fromLatin1(SettingKey::breakStrict), Type::Bool, false},
        {QString::fromLatin1(SettingKey::smartPause), Type::Bool, true},
        {QString::fromLatin1(SettingKey::officeHours), Type::Bool, false},
        {QString::fromLatin1(SettingKey::officeDays), Type::String, u"23456"_qs},
        {QString::fromLatin1(SettingKey::officeStart), Type::Integer, 540},
        {QString::fromLatin1(SettingKey::officeEnd), Type::Integer, 1080},
        {QString::fromLatin1(SettingKey::breakMessage), Type::String, QString()},
        {QString::fromLatin1(SettingKey::breakEyeDot), Type::Bool, false},
        {QString::fromLatin1(SettingKey::breakOwl), Type::Bool, true},
        {QString::fromLatin1(SettingKey::breakStats), Type::Data, QByteArray()},
        {QString::fromLatin1(SettingKey::breakStatsUnreadable), Type::Data, QByteArray()},

        // Locking
        {u"lockAfterMinutes"_qs, Type::Integer, 0},
        {u"lockOnReturnMinutes"_qs, Type::Integer, 5},
    };
    for (FoleySound sound : allFoleySounds)
        rows.append({SettingKey::sound(sound), Type::Bool, onByDefault(sound)});

    // Widget boards: the document, and what its migration reads once
    rows.append({QString::fromLatin1(SettingKey::widgetBoards), Type::String, QString()});
    rows.append({QString::fromLatin1(SettingKey::welcomeSeen), Type::Bool, false});
    for (Face board : {Face::Board1, Face::Board2, Face::Board3})
        rows.append({SettingKey::deck(board), Type::String, QString()});
    return rows;
}

const QList<SettingRow> &settingsTable()
{
    static const QList<SettingRow> table = buildTable();
    return table;
}

void registerAll(Defaults &defaults)
{
    for (const SettingRow &row : settingsTable())
        defaults.registerDefault(row.key, row.type, row.value);
}
