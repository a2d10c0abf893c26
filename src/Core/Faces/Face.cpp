#include "Core/Faces/Face.h"

#include <array>

namespace {

struct FaceInfo
{
    Face face;
    const char *storedName;
    const char *title;
};

constexpr std::array s_faces = {
    FaceInfo{Face::Away, "away", "Away"},
    FaceInfo{Face::DigitalClock, "digitalClock", "Clock"},
    FaceInfo{Face::AnalogClock, "analogClock", "Analog Clock"},
    FaceInfo{Face::WorldClocks, "worldClocks", "World Clocks"},
    FaceInfo{Face::Calendar, "calendar", "Calendar"},
    FaceInfo{Face::Weather, "weather", "Weather"},
    FaceInfo{Face::NowPlaying, "nowPlaying", "Now Playing"},
    FaceInfo{Face::Timers, "timers", "Timers"},
    FaceInfo{Face::Photos, "photos", "Photos"},
    FaceInfo{Face::Note, "note", "Note"},
    FaceInfo{Face::Buddy, "buddy", "Desk Buddy"},
    FaceInfo{Face::Breaks, "breaks", "Break Streak"},
    FaceInfo{Face::Board1, "deck1", "Widgets"},
    FaceInfo{Face::Board2, "deck2", "Widgets 2"},
    FaceInfo{Face::Board3, "deck3", "Widgets 3"},
};

const FaceInfo &info(Face face)
{
    return s_faces[std::size_t(face)];
}

} // namespace

const QList<Face> &allFaces()
{
    static const QList<Face> faces = [] {
        QList<Face> list;
        for (const FaceInfo &entry : s_faces)
            list.append(entry.face);
        return list;
    }();
    return faces;
}

QString storedName(Face face)
{
    return QString::fromLatin1(info(face).storedName);
}

std::optional<Face> faceFromStoredName(const QString &name)
{
    for (const FaceInfo &entry : s_faces) {
        if (name == QLatin1String(entry.storedName))
            return entry.face;
    }
    return std::nullopt;
}

QString title(Face face)
{
    return QString::fromLatin1(info(face).title);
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
    for (const QString &name : *names) {
        const std::optional<Face> face = faceFromStoredName(name);
        if (face && !faces.contains(*face))
            faces.append(*face);
    }
    return faces;
}
