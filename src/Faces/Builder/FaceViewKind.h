#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"

#include <QString>

#include <optional>

// The view a face shows in a look: one per row of the face builder's table.
enum class FaceViewKind {
    Away,
    DigitalClock,
    FlipClock,
    GlassClock,
    SwissClock,
    DotMatrixClock,
    WordClock,
    SolarClock,
    StackedClock,
    BedsideClock,
    FloatClock,
    AnalogClock,
    EdgeClock,
    NumeralsClock,
    BraunClock,
    WorldClocks,
    WorldMap,
    BigDate,
    Calendar,
    Weather,
    NowPlaying,
    Timers,
    Photos,
    Note,
    Buddy,
    Break,
    Board,
};

// The view for a face in a look; a look the face does not name falls to the
// face's default view.
FaceViewKind faceViewKind(Face face, std::optional<FaceStyle> look);
// The type name of the view ("DigitalClockFace"), for logs and tests.
QString typeName(FaceViewKind kind);
