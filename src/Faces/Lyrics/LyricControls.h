#pragma once

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QColor>
#include <QRectF>

#include <array>
#include <optional>

class QPainter;

// The compact transport row at the bottom of the lyric looks.
namespace LyricControls {

// Previous, play or pause, next: 56 × 52 frames, 26 apart, 54 above the
// bottom edge, centred.
std::array<QRectF, 3> buttons(const QRectF &bounds);
// The command under a point of the row, if any.
std::optional<NowPlayingCommand> hit(const QRectF &bounds, const QPointF &point);
void draw(QPainter &painter, const QRectF &bounds, bool playing, const QColor &ink);

} // namespace LyricControls
