#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

// What a new frame of a small picture changes once it is scaled up to cover
// a view: the frame before is kept and each new one compared with it, so a
// host writes and sends only the pixels that differ.
class BackdropChanges final
{
public:
    // The next comparison has nothing to compare with.
    void forget() { m_known = false; }
    bool knows() const { return m_known; }

    // The view's device pixels (from its top-left corner) that differ when
    // `frame`, whose top-left `extent` pixels are scaled up bilinearly to
    // `pixels`, replaces the frame before; nothing when there was none to
    // compare with, it had another size or scaling, or so much changed
    // that the whole is cheaper to write. With `rowPairs`
    // each pair of rows takes the upper one's blend. Keeps `frame`.
    std::optional<QRegion> compare(const QImage &frame, QSizeF extent, QSize pixels, bool rowPairs);
    // Whether the last comparison found too much changed.
    bool foundTooMuch() const { return m_tooMuch; }
    // Keeps `frame` as the one on screen without comparing.
    void keep(const QImage &frame, QSizeF extent, QSize pixels);

private:
    QImage m_before;
    QSizeF m_extent;
    QSize m_pixels;
    bool m_known = false;
    bool m_tooMuch = false;
    std::vector<std::uint8_t> m_columns;
    // Each view pixel's first source neighbour across and down.
    std::vector<int> m_across;
    std::vector<int> m_down;
    bool m_rowPairs = false;
};
