#pragma once

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QByteArray>
#include <QRectF>

#include <optional>

class QPainter;
struct Environment;

// The turning pictures of the Now Playing face: a vinyl record with its
// tonearm, and a compact disc printed with the artwork. Angles in degrees,
// clockwise; both are decorations.
namespace RecordArt {

// Grooves and data rings, as radii in shares of the radius.
QList<qreal> grooveRadii();
QList<qreal> discRingRadii();

// The record, its sheen and the arm in a frame 1.1 × side wide, side high.
void drawVinyl(QPainter &painter,
               const QRectF &frame,
               const NowPlayingInfo &info,
               qreal recordAngle,
               qreal armAngle,
               const Environment &env);
void drawDisc(QPainter &painter,
              const QRectF &square,
              const std::optional<QByteArray> &art,
              qreal angle,
              const Environment &env);

} // namespace RecordArt
