#pragma once

#include <QPoint>
#include <QRect>
#include <QSizeF>

#include <cstdint>
#include <span>
#include <vector>

class QImage;
class QPainter;
class QRectF;

// Bilinear scaling of a small 32-bit image up to a large one, looking like
// Qt's smooth scaling but several times cheaper. Each source row is scaled
// across once into a row cache; every target row is then a blend of two
// cached rows. Tables and rows are kept between frames, so a frame of the
// same size allocates nothing.
class Upscale final
{
public:
    // Fills all of target (RGB32 or ARGB32_Premultiplied, already sized)
    // from the top-left part of source that is extent source pixels large;
    // neighbours past the extent come from the source's real pixels, past
    // its edges the edge repeats. Pixels are blended as they are:
    // premultiplied stays premultiplied.
    void scale(const QImage &source, QSizeF extent, QImage &target);
    void scale(const QImage &source, QImage &target);
    // Only the pixels of area (target coordinates) of a scaled picture that
    // is size pixels large with its top-left corner at origin; the rest of
    // target is left as it is. Lets a caller scale straight into a window's
    // buffer, clipped to what it repaints.
    void scale(const QImage &source,
               QSizeF extent,
               QSize size,
               QImage &target,
               QPoint origin,
               const QRect &area);
    // The same for areas that share their rows (a band of a region), each
    // source row scaled across once for all of them.
    void scaleBand(const QImage &source,
                   QSizeF extent,
                   QSize size,
                   QImage &target,
                   QPoint origin,
                   std::span<const QRect> areas);
    // Scales an opaque picture straight into the image the painter draws on
    // (a window's buffer), within the painter's clip and the paint event's
    // region: one pass over the screen instead of two. Only when the picture
    // would be copied as it is: a raster image device, full opacity, the
    // plain blend, only a move and an even scale between, and bounds coming
    // to `pixels` device pixels. False, with nothing drawn, otherwise.
    bool scaleInto(
        QPainter &painter, const QRectF &bounds, QSize pixels, const QImage &source, QSizeF extent);
    // Each pair of target rows shares the upper one's blend: half the
    // work, for pictures so smooth the step cannot be seen.
    void setRowPairs(bool pairs) { m_rowPairs = pairs; }
    bool rowPairs() const { return m_rowPairs; }
    // The pixels of a picture scaled to `size` from `extent` source pixels
    // that blend any of the source pixels `from`: where a change of those
    // shows, rounded out by a pixel.
    QRect reach(const QRect &from, QSizeF extent, QSize size) const;

private:
    // Where each target pixel samples along one axis: two neighbours and the
    // weight of the second, 0 to 256.
    struct Axis
    {
        int sourceLength = 0;
        double extent = 0;
        std::vector<int> first;
        std::vector<int> second;
        std::vector<std::uint16_t> weight;
        std::vector<std::uint16_t> byteWeight; // weight repeated for each byte of a pixel

        void prepare(int sourceLength, double extent, int targetLength);
    };

    // Columns from..from+count of a source row scaled across.
    const std::uint32_t *scaledRow(const QImage &source, int row, int slot, int from, int count);

    Axis m_x;
    Axis m_y;
    std::vector<std::uint32_t> m_left;
    std::vector<std::uint32_t> m_right;
    std::vector<std::uint32_t> m_rows[2];
    int m_cached[2] = {-1, -1};
    bool m_rowPairs = false;
    // Rows go to a window's buffer, which is sent and not read back.
    bool m_streamed = false;
};
