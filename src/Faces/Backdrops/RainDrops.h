#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QtGlobal>

#include <cstdint>
#include <vector>

class QImage;

// The drops of the rain backdrop: thin streaks falling in columns 6 points
// apart, brightest at the head. They are laid straight over the sheet's
// small image, which is then scaled up once: a layer of drops of its own,
// mostly clear, would be filled, scaled and blended at every frame. The
// rainDrops shader lays them alone over a clear layer.
class RainDrops final
{
public:
    // Each cell of columns carries up to this many drops, most of them none.
    static constexpr int DropsPerColumn = 3;
    // A streak's length, of the view's height.
    static constexpr float Length = 0.07f;

    // The streaks at `time` over a view of `size` points, in pixels of
    // `pixelsPerPoint`.
    void place(QSizeF size, qreal pixelsPerPoint, double time, float intensity);

    // The streaks, of the opaque colour `tint`, laid over `target` within
    // `area` of its pixels, the view's top-left pixel at `origin`.
    void layOver(QImage &target, QPoint origin, const QRect &area, std::uint32_t tint) const;

private:
    struct Fall
    {
        bool falls = false;
        float head = 0; // of the view's height, from 0 to 1 + Length
        float alpha = 0;
    };
    // Drop `drop` of the cell `cell` columns from the left at `time`.
    static Fall fall(int cell, int drop, float time, float intensity);

    struct Drop
    {
        float head = 0; // in rows of the view, may lie past its end
        float alpha = 0;
        int top = 0; // rows that may be wet, inclusive
        int bottom = 0;
    };
    // The drops of one column of cells, at pixel x.
    struct Column
    {
        int x = 0;
        int drops = 0;
        Drop drop[DropsPerColumn];
    };

    QSize m_pixels;
    float m_length = 0;            // of a streak, in rows
    int m_width = 1;               // of a streak, in pixels
    std::vector<Column> m_columns; // left to right
};
