#pragma once

#include "Core/Look/RGB.h"

#include <QByteArray>
#include <QImage>

class QPainter;

#include <array>
#include <optional>

// Artwork bytes of the playing item made into pictures and colours. The
// bytes come from players: anything that does not decode, or would decode
// too large, gives none.
namespace ArtImage {

inline constexpr int MaxSide = 8192;

// The picture no larger than it takes to fill a square of `side` pixels:
// a larger one is scaled down as it is read, so it never stands whole in
// memory. A side of 0 keeps the picture's own size. Safe on any thread.
std::optional<QImage> decode(const QByteArray &data, int side = 0);
// The same, kept for the last good bytes at the largest side asked for, so
// that every frame of the same item reuses one picture. Main thread only.
std::optional<QImage> decoded(const std::optional<QByteArray> &data, int side);
// The side in pixels of a square of `points` as the painter draws it.
int sideOn(const QPainter &painter, qreal points);

} // namespace ArtImage

namespace ArtPalette {

// One colour per quarter of the picture (top left, top right, bottom left,
// bottom right), its brightest channel held to 0.5.
std::optional<std::array<RGB, 4>> colors(const std::optional<QByteArray> &data);
std::array<RGB, 4> fromImage(const QImage &image);

} // namespace ArtPalette
