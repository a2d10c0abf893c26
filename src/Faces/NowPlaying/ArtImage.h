#pragma once

#include "Core/Look/RGB.h"

#include <QByteArray>
#include <QImage>

#include <array>
#include <optional>

// Artwork bytes of the playing item made into pictures and colours. The
// bytes come from players: anything that does not decode, or would decode
// too large, gives none.
namespace ArtImage {

inline constexpr int MaxSide = 8192;

// The decoded picture, kept for the last good bytes so that every frame of
// the same item reuses it. Main thread only.
std::optional<QImage> decoded(const std::optional<QByteArray> &data);
// The same without the cache, safe on any thread.
std::optional<QImage> decode(const QByteArray &data);

} // namespace ArtImage

namespace ArtPalette {

// One colour per quarter of the picture (top left, top right, bottom left,
// bottom right), its brightest channel held to 0.5.
std::optional<std::array<RGB, 4>> colors(const std::optional<QByteArray> &data);
std::array<RGB, 4> fromImage(const QImage &image);

} // namespace ArtPalette
