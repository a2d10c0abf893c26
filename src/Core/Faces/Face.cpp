/*
 * Keeps one constant table of faces and answers name, title and list queries by scanning it. The
 * free functions are thin fronts over that table, and knownFaces() builds on them to turn a stored
 * list of names into distinct faces.
 */
#include "Core/Faces/Face.h"

#include "Core/EnumNames.h"

namespace {

// Row order becomes the order of allFaces(), so it has to follow the enumerators. A face without a
// row would have an empty stored name and be absent from allFaces().
constexpr EnumName<Face> s_rows[] = {
    {Face::Away, "away", "Away"},
    {Face::DigitalClock, "digitalClock", "Clock"},
    {Face::AnalogClock, "analogClock", "Analog Clock"},
    {Face::WorldClocks, "worldClocks", "World Clocks"},
    {Face::Calendar, "calendar", "Calendar"},
    {Face::Weather, "weather", "Weather"},
    {Face::NowPlaying, "nowPlaying", "Now Playing"},
    {Face::Timers, "timers", "Timers"},
    {Face::Photos, "photos", "Photos"},
    {Face::Note, "note", "Note"},
    {Face::Buddy, "buddy", "Desk Buddy"},
    {Face::Breaks, "breaks", "Break Streak"},
    {Face::Board1, "deck1", "Widgets"},
    {Face::Board2, "deck2", "Widgets 2"},
    {Face::Board3, "deck3", "Widgets 3"},
};

constexpr EnumNames<Face> s_names{s_rows};

} // namespace

const QList<Face> &allFaces()
{
    static const QList<Face> faces = s_names.values();
    return faces;
}

QString storedName(Face face)
{
    return s_names.stored(face);
}

std::optional<Face> faceFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

QString title(Face face)
{
    return s_names.title(face);
}

bool isBoard(Face face)
{
    return face == Face::Board1 || face == Face::Board2 || face == Face::Board3;
}

QList<Face> knownFaces(const std::optional<QStringList> &names)
{
    QList<Face> faces;
    if (!names)
        return faces;
    // "note", "bogus", "weather", "note" gives Note, Weather.
    for (const QString &name : *names) {
        const std::optional<Face> face = faceFromStoredName(name);
        if (face && !faces.contains(*face))
            faces.append(*face);
    }
    return faces;
}
