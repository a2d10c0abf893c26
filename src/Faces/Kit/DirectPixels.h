#pragma once

#include <QPointF>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <optional>

class QImage;
class QPainter;

// Writing pixels straight into the image a painter draws on (a window's
// buffer) instead of through the painter: one pass over the pixels, none
// over a layer's clear parts, and none of the raster engine's hand-off of
// large draws to Qt's shared threads, whose waking costs more than a copy.
namespace DirectPixels {

// Each channel times a of 255, rounded as the painter's own blends round.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t rb = (x & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    std::uint32_t ag = ((x >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return ag | rb;
}

// A premultiplied pixel laid over another.
inline std::uint32_t over(std::uint32_t source, std::uint32_t target)
{
    return source + byteMul(target, 255 - (source >> 24));
}

enum class Use {
    Copy,  // opaque pixels written as they are: any 32-bit image will do
    Blend, // premultiplied pixels laid over: not onto straight alpha
};

struct Target
{
    QImage *image = nullptr;
    QTransform transform; // the painter's logical coordinates to the image's pixels
    QRegion allowed;   // what may change: the image, the painter's clip, the paint event's region
    int opacity = 256; // the painter's, of 256
};

// The painter's image where it may be written straight: the raster engine
// on an image of 32-bit pixels, the plain blend, and no turn or shear; with `scaled` an even scale is allowed as well as a move. None
// otherwise: then draw through the painter.
std::optional<Target> target(const QPainter &painter, Use use, bool scaled = false);

// Premultiplied pixels laid over the target as the painter lays them, each
// first taken `alpha` of 256 (256: as they are). A clear pixel leaves the
// target as it is, an opaque one at full alpha replaces it.
void blendOver(std::uint32_t *target, const std::uint32_t *source, int count, int alpha = 256);
// The same over the pixels of `under`, written to the target: what copying
// `under` first and laying the source over it gives, in one pass.
void blendOnto(std::uint32_t *target,
               const std::uint32_t *source,
               const std::uint32_t *under,
               int count,
               int alpha = 256);

// The part `from` of `source` (premultiplied, 32-bit) laid over the target's
// pixels inside `allowed` at the painter's opacity, the source's top-left
// corner at `origin` (the image's pixels). Opaque sources at full opacity
// are copied.
void layOver(const Target &target, const QImage &source, QPoint origin, const QRect &from);
void layOver(const Target &target, const QImage &source, QPoint origin);
// An image of one pixel a pixel (premultiplied or opaque) laid with its
// top-left corner at `at` of the painter's coordinates, at the whole pixel
// the painter would place it. False, with nothing drawn, where the
// painter's image cannot be written straight.
bool layOver(QPainter &painter, const QImage &source, QPointF at);

} // namespace DirectPixels
