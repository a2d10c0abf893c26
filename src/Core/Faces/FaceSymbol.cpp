/*
 * Maps a face to a fixed symbol name through a single switch, with no state of its own.
 */
#include "Core/Faces/FaceSymbol.h"

QString symbol(Face face)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a face is added.
    switch (face) {
    case Face::Away:
        return QStringLiteral("figure.walk");
    case Face::DigitalClock:
        return QStringLiteral("clock");
    case Face::AnalogClock:
        return QStringLiteral("deskclock");
    case Face::WorldClocks:
        return QStringLiteral("globe");
    case Face::Calendar:
        return QStringLiteral("calendar");
    case Face::Weather:
        return QStringLiteral("cloud.sun");
    case Face::NowPlaying:
        return QStringLiteral("music.note");
    case Face::Timers:
        return QStringLiteral("timer");
    case Face::Photos:
        return QStringLiteral("photo.on.rectangle");
    case Face::Note:
        return QStringLiteral("note.text");
    case Face::Buddy:
        return QStringLiteral("bird.fill");
    case Face::Breaks:
        return QStringLiteral("flame.fill");
    case Face::Board1:
    case Face::Board2:
    case Face::Board3:
        return QStringLiteral("square.grid.2x2");
    }
    // Reached only by a value that matches no case; the caller then gets a null string.
    return {};
}
