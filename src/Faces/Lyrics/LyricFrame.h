#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Look/Theme.h"
#include "Core/Lyrics/LyricScore.h"
#include "Faces/Kit/Upscale.h"
#include "Faces/Lyrics/Glyphs.h"

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// A round glow of the soft layer, centred, clear past its radius.
struct LyricGlow
{
    QPointF centre;
    double radius = 0;
    QGradientStops stops;
    double opacity = 1;

    bool operator==(const LyricGlow &) const = default;
};

// One frame of a lyric look: what every look draws from. Sizes are in the
// stage's full-size coordinates even when the layer is drawn smaller.
struct LyricFrame
{
    const LyricStage::Score &score;
    double time = 0; // lyric time
    QSizeF size;
    double unit = 0;    // the stage unit u
    bool soft = false;  // the blurred, reduced-resolution layer
    bool still = false; // reduced motion
    ClockFont font = ClockFont::Rounded;
    Theme theme;
    QColor ink; // the words: the palette's primary at night, else white
    QColor softInk;
    QColor accentTint;
    QColor glow;

    // Where the soft layer's glows go, to be drawn by the stage from kept
    // pictures; null to have them painted in place.
    QList<LyricGlow> *glows = nullptr;
    // Where a look asked to note it draws on the soft layer, in that layer's
    // pixels: all it draws is united in, or the whole layer where it cannot
    // tell. Null where not asked.
    QRect *softReach = nullptr;

    double aspect() const
    {
        return size.height() > 1 ? size.width() / size.height() : size.width();
    }
};

namespace LyricDrawing {

// Fills a word's outline (in ems, centred) at size s points centred on a
// point with the painter's brush. A word filled in one colour at the same
// size as a frame before is laid over from a kept copy instead, a quarter
// pixel from where it falls at most.
void fillWord(QPainter &painter, const Glyphs::Word &word, QPointF centre, double size);
// While one of these lives, the kept copies are neither forgotten nor
// counted afresh: a frame paints as it was recorded.
class HeldCopies
{
public:
    HeldCopies();
    ~HeldCopies();
    HeldCopies(const HeldCopies &) = delete;
    HeldCopies &operator=(const HeldCopies &) = delete;
};

// The image's pixels as another image to paint on. A painter's engine and
// its buffers stay with the image it painted until that image goes: kept
// pictures are painted through a stand-in, whose engine goes with it.
QImage standIn(QImage &image);

// Drops every kept copy of a word.
void forgetCopies();
// How many drawn copies of words are kept, and their bytes.
int wordCopyCount();
qint64 wordCopyBytes();

// One word or symbol a frame draws: where it may touch (the device's pixels)
// and all it is drawn from, hashed. Two frames that draw the same pieces in
// the same order draw the same pixels.
struct DrawnPiece
{
    QRect reach;
    size_t drawn = 0;

    bool operator==(const DrawnPiece &) const = default;
};

// How words are filled while one of these lives: from their outlines alone,
// never from kept copies; or not at all, each word and symbol only noted
// with how it would be drawn now.
class WordFills
{
public:
    enum Kind { Copies, Outlines, Record };
    explicit WordFills(Kind kind);
    ~WordFills();
    // What was noted since this began, in order.
    QList<DrawnPiece> recorded() const;
    WordFills(const WordFills &) = delete;
    WordFills &operator=(const WordFills &) = delete;

private:
    Kind m_before;
};

// Draws into a separate transparent layer the size of the painter's device,
// blurs it by a radius in full-size points and lays it over.
void blurred(QPainter &painter, double radius, const std::function<void(QPainter &)> &draw);

// A symbol centred on a point, `size` high, tinted.
void symbol(
    QPainter &painter, const QString &name, QPointF centre, double size, const QColor &colour);

// The smallest rectangle of a premultiplied image holding every pixel that is
// not fully transparent; empty when none is.
QRect drawnBounds(const QImage &layer);
// What scaling a layer up must cover: for each band of `rows` rows, top to
// bottom, the runs of columns within a column of a pixel drawn in the band
// or the bands next to it, runs less than `gap` columns apart joined. Looked
// for only inside `within` when given: the layer is clear outside it.
QList<QRect> drawnReach(const QImage &layer, int rows, int gap, const QRect &within = {});
// The same for where two layers of one size differ, looked for only inside
// `within` when given: both are clear outside it.
QList<QRect> changedReach(
    const QImage &layer, const QImage &before, int rows, int gap, const QRect &within = {});

// Pixels x..x+count of row y of an opaque picture, three or four bytes a
// pixel, as 32-bit pixels: the row itself when it holds them so already,
// else unpacked into `room`.
const std::uint32_t *opaqueRun(
    const QImage &picture, int x, int y, int count, std::vector<std::uint32_t> &room);
// The same pixels written to `to`.
void copyOpaqueRun(const QImage &picture, int x, int y, int count, std::uint32_t *to);

// Lays a reduced layer over a painter, scaled up smoothly by a whole
// factor, touching only the rows and columns near what was drawn on it.
// Kept between frames: its full-size picture and tables are reused.
class ScaledLayer
{
public:
    // Finds where what was drawn on the layer reaches once scaled up, looking
    // only inside `within` when given: the layer is clear outside it.
    void prepare(const QImage &layer, int factor, const std::optional<QRect> &within = {});
    // Where the scaled layer differs from clear, in full-size pixels.
    const QList<QRect> &written() const { return m_written; }
    // Lays the layer, prepared before, over the painter. With `under` (an
    // opaque picture, 24- or 32-bit, whose corner lies where the layer's
    // does), the parts
    // written are first copied from it, row by row: one pass over those
    // pixels instead of two.
    void layOver(QPainter &painter,
                 const QImage &layer,
                 int factor,
                 const QImage *under = nullptr) const;
    // Whether layOver on this painter writes straight into its image, and so
    // can lay `under` too.
    static bool laysStraight(const QPainter &painter);

private:
    // The whole layer scaled up, for painters that cannot be written into.
    const QImage &large(const QImage &layer, int factor) const;

    mutable QImage m_large;
    mutable QImage m_band; // one part at a time, scaled on the way
    mutable Upscale m_upscale;
    mutable std::vector<std::uint32_t> m_underRow;
    QList<QRect> m_written;
    qint64 m_prepared = 0;
    mutable qint64 m_largeFor = -1; // the preparing m_large was scaled for
};

// Draws glows as the quarter-size layer would have, scaled up, from a
// picture kept while the glow stays where it is.
class GlowPicture
{
public:
    void draw(QPainter &painter, const LyricGlow &glow);
    // Fills the glow's square on a painter, for a layer of its own.
    static void paint(QPainter &painter, const LyricGlow &glow);

private:
    struct Key
    {
        QPoint centre;
        double radius = 0;
        QGradientStops stops;
        bool operator==(const Key &) const = default;
    };
    std::optional<Key> m_key;
    QImage m_picture; // at a quarter of the size
    QImage m_band;    // rows of it scaled up
    QPoint m_corner;
    std::unique_ptr<Upscale> m_upscale;
};

double clamp01(double x);
double smoothstep(double x);
double smootherstep(double x);

} // namespace LyricDrawing
