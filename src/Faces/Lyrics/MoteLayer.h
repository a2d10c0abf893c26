#pragma once

#include "Faces/Lyrics/StardustMotes.h"

#include <QColor>
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <vector>

class QPainter;

// The stardust motes on a layer of half the stage's size, scaled up twice
// as it is laid over. A mote covers a few pixels and the dust is scattered
// over the whole screen, so the layer keeps a map of the small squares its
// motes touched: only those are cleared, scaled up and reported as changed,
// and each mote is filled by a few lines of arithmetic instead of a path.
class MoteLayer final
{
public:
    // Clears the layer and draws the dots (full-size coordinates) of a stage
    // `stage` pixels large, in level order: the ink for the lower levels,
    // the glow colour for the upper ones.
    void draw(const std::vector<StardustMotes::Dot> &dots,
              QSize stage,
              const QColor &ink,
              const QColor &glow);
    // Where the layer scaled up may differ from clear, in the stage's pixels.
    const QRegion &reach() const { return m_reach; }
    // The layer itself, at half the size.
    const QImage &image() const { return m_layer; }
    // Lays the layer over the painter scaled up twice, smoothly, as the
    // shared bilinear scaling does; the stage's corner at the painter's
    // origin.
    void layOver(QPainter &painter) const;

    // Where two frames' dots, drawn in the same colours on a stage of one
    // size, may differ once scaled up, in the stage's pixels: around the
    // dots either has that the other does not. Dots of one level are alike
    // in colour and opacity, so the order they are filled in within a level
    // does not matter.
    static QRegion changed(const std::vector<StardustMotes::Dot> &before,
                           const std::vector<StardustMotes::Dot> &now);

    // The side of the squares the layer is tracked in, in layer pixels.
    static constexpr int Tile = 2;

private:
    // Squares of a grid marked in rows of bits.
    class Marks
    {
    public:
        // An unmarked grid of `columns` × `rows` squares, its first one at
        // (left, top) in squares.
        void reset(int left, int top, int columns, int rows);
        // The squares from (left, top) to (right, bottom), inside the grid.
        void mark(int left, int top, int right, int bottom);
        // The marked squares, `side` pixels large, as a region: a row's runs
        // joined with the rows above while they run alike; cut to `within`
        // from (0, 0) when that is given.
        QRegion region(int side, QSize within = {}) const;

    private:
        int m_left = 0;
        int m_top = 0;
        int m_columns = 0;
        int m_rows = 0;
        int m_words = 0; // a row's
        int m_firstMarked = 0;
        int m_lastMarked = -1;
        std::vector<std::uint64_t> m_bits;
        mutable qsizetype m_lastRects = 0; // in the last region, to make room for

        // Calls run(first, last) for each run of marked squares in the row.
        template<typename Run>
        void runs(int row, Run &&run) const;
    };

    void clear();
    void fill(const StardustMotes::Dot &dot, std::uint32_t colour);

    QImage m_layer;
    Marks m_marks;        // in tiles of the stage, 2 · Tile full-size pixels large
    QList<QRect> m_drawn; // the marked squares' runs, in layer pixels
    QRegion m_reach;
    mutable std::vector<std::uint32_t> m_line; // a run's layer pixels, mixed down
    mutable std::vector<std::uint32_t> m_row;  // a run scaled up
};
