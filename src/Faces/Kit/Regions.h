#pragma once

#include <QImage>
#include <QList>
#include <QRegion>

#include <cstdint>
#include <vector>

// Regions of many small rectangles (a frame's scattered changes): built by
// uniting halves, since adding the rectangles one by one takes time growing
// with the square of their number.
namespace Regions {

QRegion united(const QList<QRect> &rects);
// Each rectangle grown by `margin` pixels on every side, united.
QRegion grown(const QRegion &region, int margin);
// The region's rectangles cut to `rect`, top to bottom, into `parts`: the
// same pixels as region & rect without building a region of them.
void clip(const QRegion &region, const QRect &rect, QList<QRect> &parts);

// A region of at most `most` rectangles covering `region`, for a screen
// that pays `rectCost` pixels' worth of work for each rectangle it is sent:
// the region cut into bands of rows, each band's parts joined across gaps
// that cost less than another rectangle, at the band height that costs
// least. The region itself when it has no more than `most`.
QRegion fewer(const QRegion &region, int most, qint64 rectCost);

// The smallest rectangle holding every pixel where two 32-bit images of one
// size differ; empty when they are alike or of different sizes or kinds.
QRect differing(const QImage &a, const QImage &b);

// The square tiles of `side` pixels, from (0, 0), in which a 32-bit image has
// a pixel that is not clear, looked at only within `pixels`; given in the
// image's points (its pixels over `ratio`), out to whole points.
QRegion inkTiles(const QImage &image, const QRect &pixels, int side, qreal ratio = 1.0);

// The first non-zero byte of marks[from ..< count], or count: eight bytes at a
// time over the clear stretches of a sparse row.
int nextMarked(const std::uint8_t *marks, int from, int count);

// Many small rectangles marked on a grid of square tiles, their union out to
// whole tiles taken at the end: a mark is a few bytes set, where uniting
// regions rectangle by rectangle costs far more than finding what changed.
class Tiles
{
public:
    // The tiles lie `side` pixels apart from (0, 0); only those inside
    // `bounds` (out to whole tiles) are kept, and marks outside are dropped.
    Tiles(const QRect &bounds, int side);
    void mark(const QRect &rect);
    // The marked tiles, each row's runs joined with the rows above while
    // they run alike.
    QRegion region() const;

private:
    int m_side = 1;
    int m_left = 0; // in tiles
    int m_top = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::uint8_t> m_marked;
    std::vector<std::uint8_t> m_markedRows;
};

} // namespace Regions
