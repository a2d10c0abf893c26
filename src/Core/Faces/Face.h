#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The faces of the desk display. The order of the enumerators is the
// canonical face order; add new faces at the end.
enum class Face {
    Away,
    DigitalClock,
    AnalogClock,
    WorldClocks,
    Calendar,
    Weather,
    NowPlaying,
    Timers,
    Photos,
    Note,
    Buddy,
    Breaks,
    Board1,
    Board2,
    Board3,
};

// Every face in canonical order.
const QList<Face> &allFaces();

// The name a face is stored under; the boards are stored as "deck1".."deck3".
QString storedName(Face face);
// Exact, case-sensitive match of a stored name.
std::optional<Face> faceFromStoredName(const QString &name);
QString title(Face face);
bool isBoard(Face face);

// The faces the names stand for, in the names' order, each at its first
// position only; unknown names are skipped.
QList<Face> knownFaces(const std::optional<QStringList> &names);

inline size_t qHash(Face face, size_t seed = 0)
{
    return ::qHash(int(face), seed);
}
