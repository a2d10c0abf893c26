#pragma once

#include "Core/Faces/Face.h"

#include <QList>
#include <QString>

#include <optional>

class Defaults;

// The looks a face can take, stored by name under "style.<stored face name>".
// Add new looks at the end.
enum class FaceStyle {
    Digital,
    Flip,
    Glass,
    Swiss,
    DotMatrix,
    Word,
    Solar,
    Stacked,
    Bedside,
    Float,
    Classic,
    Braun,
    Numerals,
    Edge,
    Cities,
    Map,
    Schedule,
    Date,
    Cover,
    Vinyl,
    Disc,
    Captions,
    Spotlight,
    Stardust,
};

const QList<FaceStyle> &allFaceStyles();
QString storedName(FaceStyle style);
std::optional<FaceStyle> faceStyleFromStoredName(const QString &name);
QString title(FaceStyle style);
// The three lyric looks.
bool showsLyrics(FaceStyle style);

// The looks a face offers, its default first; empty for faces without looks.
const QList<FaceStyle> &styles(Face face);
// What a stored look name means for the face: that look when the face offers
// it, else the face's first look; none for a face without looks.
std::optional<FaceStyle> styleNamed(Face face, const std::optional<QString> &name);
// The face's look as stored now.
std::optional<FaceStyle> styleIn(Face face, const Defaults &defaults);
// The look `step` places after `current` in the face's list, wrapping round;
// a look the face does not offer counts as its first.
std::optional<FaceStyle> styleAfter(Face face, std::optional<FaceStyle> current, int step);
