/*
 * Builds the list of stored settings, each with its key, stored type and default, and hands it to
 * a Defaults object row by row. A fixed block covers the constant keys; loops then add rows for
 * keys composed per sound, watched source, face and board. The list is built on first use and
 * shared afterwards. Some defaults are computed by other code, such as the face lists, the encoded
 * hot key and the sound rules, so a change there also changes what an unset setting reads as.
 */
#include "Core/Settings/SettingsTable.h"

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceList.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Jobs/WatchedSource.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sound/FoleyRule.h"
#include "Core/Sound/FoleySound.h"
#include "Core/Triggers/HotKeyCombo.h"

using Type = Defaults::Type;

// Walks allFaces() and keeps its order. With onByDefaultOnly set, FaceList::defaultOn() only
// decides which faces stay in, so the order of that list doesn't show in the result. The faceOrder
// row takes the full list as its default and facesOn the filtered one.
static QStringList faceNames(bool onByDefaultOnly)
{
    QStringList names;
    for (Face face : allFaces()) {
        if (!onByDefaultOnly || FaceList::defaultOn().contains(face))
            names.append(storedName(face));
    }
    return names;
}

// Nothing here checks the value against the type, so the two must be kept in step by hand: a
// Double row is written with 0.0, not 0, and a Data row with a QByteArray. The key is read as
// Latin-1, one character per byte. Composed keys are QStrings already and skip this helper.
static SettingRow row(const char *key, Type type, const QVariant &value)
{
    return {QString::fromLatin1(key), type, value};
}

// Nothing looks for repeated keys: a key listed twice would yield two rows, and registerAll would
// register it twice. Constant keys need a row written by hand, while a new sound, source or styled
// face gets its row from the loops once it is in its list. The old deck rows name their three
// boards explicitly and don't grow that way.
static QList<SettingRow> buildTable()
{
    QList<SettingRow> rows = {
        // Starting and ending the display
        row(SettingKey::autoStart, Type::Bool, true),
        row(SettingKey::idleMinutes, Type::Integer, 5),
        row(SettingKey::alsoOnBattery, Type::Bool, false),
        row(SettingKey::pausedUntil, Type::Double, 0.0),
        row(SettingKey::lidStart, Type::Bool, false),
        row(SettingKey::lidThreshold, Type::Double, 130.0),
        row(SettingKey::signal, Type::String, u"flood"_qs),
        row(SettingKey::burnInShift, Type::Bool, true),
        // Also read when stored as text.
        row(SettingKey::displayOffHours, Type::Integer, 4),
        row(SettingKey::lockAfterMinutes, Type::Integer, 0),
        row(SettingKey::lockOnReturnMinutes, Type::Integer, 5),
        row(SettingKey::welcomeSeen, Type::Bool, false),
        row(SettingKey::hotKey, Type::Data, HotKeyCombo().encode()),

        // Screens
        row(SettingKey::displayName, Type::String, QString()),
        // Absent until a screen was chosen by name.
        row(SettingKey::displayUUID, Type::String, QString()),
        row(SettingKey::permanentDisplay, Type::Bool, false),

        // Look
        row(SettingKey::theme, Type::String, u"dark"_qs),
        row(SettingKey::customAccent, Type::String, QString()),
        row(SettingKey::nightMode, Type::String, u"automatic"_qs),
        row(SettingKey::nightStart, Type::Integer, 1260),
        row(SettingKey::nightEnd, Type::Integer, 360),

        // Weather place
        row(SettingKey::weatherPlace, Type::String, QString()),
        row(SettingKey::weatherLatitude, Type::Double, 0.0),
        row(SettingKey::weatherLongitude, Type::Double, 0.0),

        // Faces. The lists are read as stored: an absent list means "as shipped".
        row(SettingKey::faceOrder, Type::StringList, faceNames(false)),
        row(SettingKey::facesOn, Type::StringList, faceNames(true)),
        row(SettingKey::currentFace, Type::String, QString()),
        row(SettingKey::typeScale, Type::Double, 1.0),
        row(SettingKey::widgetBoards, Type::String, QString()),
        row(SettingKey::mascot, Type::String, u"bottomTrailing"_qs),

        // Now playing
        {QString::fromLatin1(SettingKey::lyricsDelay), Type::Double, 0.0},
        // Calendar face
        {QString::fromLatin1(SettingKey::calendarHidesNames), Type::Bool, false},

        // Desk widgets
        row(SettingKey::daysSinceTitle, Type::String, QString()),
        row(SettingKey::daysSinceDate, Type::Double, 0.0),
        row(SettingKey::statusText, Type::String, QString()),
        row(SettingKey::statusTint, Type::String, u"rose"_qs),

        // Clocks
        row(SettingKey::clockFont, Type::String, u"rounded"_qs),
        row(SettingKey::clockHours, Type::String, u"auto"_qs),
        row(SettingKey::clockSeconds, Type::Bool, false),
        row(SettingKey::braunDial, Type::String, u"dark"_qs),
        row(SettingKey::analogSweep, Type::Bool, false),
        row(SettingKey::worldCities, Type::String, QString()),
        row(SettingKey::flipGloss, Type::Bool, true),
        row(SettingKey::flipRadius, Type::Double, 0.5),

        // Backdrops
        row(SettingKey::backdrop, Type::String, u"none"_qs),
        row(SettingKey::backdropFile, Type::String, QString()),
        row(SettingKey::backdropBlur, Type::Double, 12.0),
        row(SettingKey::backdropDim, Type::Double, 0.55),

        // Windows
        row(SettingKey::settingsWindowFrame, Type::Data, QByteArray()),

        // Breaks
        row(SettingKey::breaksOn, Type::Bool, false),
        row(SettingKey::breakEvery, Type::Integer, 20),
        row(SettingKey::breakSeconds, Type::Integer, 20),
        row(SettingKey::stretchOn, Type::Bool, true),
        row(SettingKey::stretchEvery, Type::Integer, 60),
        row(SettingKey::stretchMinutes, Type::Integer, 5),
        row(SettingKey::breakStrict, Type::Bool, false),
        row(SettingKey::smartPause, Type::Bool, true),
        row(SettingKey::officeHours, Type::Bool, false),
        row(SettingKey::officeDays, Type::String, u"23456"_qs),
        row(SettingKey::officeStart, Type::Integer, 540),
        row(SettingKey::officeEnd, Type::Integer, 1080),
        row(SettingKey::breakMessage, Type::String, QString()),
        row(SettingKey::breakEyeDot, Type::Bool, false),
        row(SettingKey::breakOwl, Type::Bool, true),
        row(SettingKey::breakStats, Type::Data, QByteArray()),
        row(SettingKey::breakStatsUnreadable, Type::Data, QByteArray()),

        // Posture and blink watch
        row(SettingKey::postureOn, Type::Bool, false),
        row(SettingKey::postureBaseline, Type::Data, QByteArray()),

        // Note, timers and photos
        row(SettingKey::note, Type::String, QString()),
        row(SettingKey::timer, Type::Data, QByteArray()),
        row(SettingKey::pomodoroFocus, Type::Integer, 25),
        row(SettingKey::pomodoroBreak, Type::Integer, 5),
        row(SettingKey::pomodoroLongBreak, Type::Integer, 15),
        row(SettingKey::photosSource, Type::String, QString()),
        row(SettingKey::photosFolder, Type::String, QString()),
        row(SettingKey::photosAlbum, Type::String, QString()),
        row(SettingKey::photosInterval, Type::Integer, 30),

        // Sounds
        row(SettingKey::chime, Type::Bool, FoleyRule::chimeDefault),
        row(SettingKey::soundVolume, Type::Double, FoleyRule::volumeDefault),
        row(SettingKey::muteDuringCalls, Type::Bool, FoleyRule::muteDuringCallsDefault),
        row(SettingKey::swipeHaptics, Type::Bool, FoleyRule::swipeHapticsDefault),

        // Countdown widget
        row(SettingKey::countdownTitle, Type::String, QString()),
        row(SettingKey::countdownDate, Type::Double, 0.0),

        // Sources of jobs
        row(SettingKey::downloadsAllowed, Type::Bool, false),
        row(SettingKey::terminalThreshold, Type::Double, 30.0),

        // Boards an earlier version kept here before an edit replaced text it
        // could not fully read; now such texts go to files of their own
        // (KeptBoardTexts). Left as stored, never read.
        row(SettingKey::widgetBoardsUnreadable, Type::String, QString()),
    };
    // Each sound brings its own default through onByDefault, so some may start on and others off.
    for (FoleySound sound : allFoleySounds)
        rows.append({SettingKey::sound(sound), Type::Bool, onByDefault(sound)});
    // A source added to allWatchedSources reads as watched until a stored value says otherwise.
    for (WatchedSource source : allWatchedSources)
        rows.append({SettingKey::watch(source), Type::Bool, true});
    // The first entry of styles(face) serves as the default look, so reordering a face's styles
    // changes what is shown wherever no style was stored.
    for (Face face : allFaces()) {
        // A face without styles gets no row; the test also keeps first() from being called on an
        // empty list.
        if (!styles(face).isEmpty())
            rows.append({SettingKey::style(face), Type::String, storedName(styles(face).first())});
    }
    // What the widget boards' migration reads once from older versions.
    for (Face board : {Face::Board1, Face::Board2, Face::Board3})
        rows.append({SettingKey::deck(board), Type::String, QString()});
    return rows;
}

// Callers share one table and get it by const reference, so they can hold on to it without copying
// but can't alter a default through it.
const QList<SettingRow> &settingsTable()
{
    // A local static is initialised on the first call, and just once even if several threads
    // arrive together. Building it here rather than at namespace scope also keeps buildTable()
    // from running before the face, sound and source lists it depends on might be ready. The
    // defaults stay fixed for the rest of the run.
    static const QList<SettingRow> table = buildTable();
    return table;
}

// Reads the table without changing it, so several Defaults objects can be filled from the same
// rows, one after another.
void registerAll(Defaults &defaults)
{
    for (const SettingRow &row : settingsTable())
        defaults.registerDefault(row.key, row.type, row.value);
}
