#pragma once

#include "Core/Sky/Sun.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Defaults;
class QDateTime;
class QTimeZone;

// When the display turns to the night palette. Stored by name under
// "nightMode"; add new modes at the end.
enum class NightMode { Off, Automatic, Hours, Always };

const QList<NightMode> &allNightModes();
QString storedName(NightMode mode);
std::optional<NightMode> nightModeFromStoredName(const QString &name);

// Minutes after midnight; not clamped.
struct NightHours
{
    qint64 start = 1260;
    qint64 end = 360;
    friend bool operator==(const NightHours &, const NightHours &) = default;
};

// Every caller reads the inputs of isNight the same way, so the display, the
// preview and the sound decisions agree.
NightMode nightMode(const Defaults &defaults);
NightHours nightHours(const Defaults &defaults);
// The weather place, when one is named.
std::optional<Sun::Place> weatherPlace(const Defaults &defaults);

bool isNight(NightMode mode,
             const QDateTime &now,
             const std::optional<Sun::Place> &place,
             const NightHours &hours,
             const QTimeZone &zone);
