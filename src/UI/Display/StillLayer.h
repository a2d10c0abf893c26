#pragma once

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/Upscale.h"

#include <QDateTime>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

// A face that stands still over a backdrop moving by the frame: drawn once
// into a layer with alpha and laid over every frame, drawn again only when
// its picture changes, and then only the part that its turn changes.
class StillLayer final
{
public:
    // Lays `item`, as it looks at env's moment in `bounds`, over what the
    // painter drew within `area` (both in the painter's coordinates).
    void paint(QPainter &painter,
               const QRectF &area,
               const PainterItem &item,
               const QRectF &bounds,
               const Environment &env);
    // The two steps of paint(): bringing the layer up to the item's picture,
    // and laying it over the painter's.
    void update(const QPainter &painter,
                const QRectF &area,
                const PainterItem &item,
                const QRectF &bounds,
                const Environment &env);
    void compose(QPainter &painter) const;
    // Lays the layer onto each row of the painter's image that another
    // picture writes, in the same pass; none when the painter's image
    // cannot be written straight. The layer must outlive it unchanged.
    Upscale::RowHook rowHook(const QPainter &painter) const;
    // Draws the item afresh on the next paint, and frees the layer till then.
    void clear();

    // How often the item was drawn whole and in part, for tests and benchmarks.
    int wholeDraws() const { return m_wholeDraws; }
    int partDraws() const { return m_partDraws; }

private:
    enum class Fit { Same, Turn, Whole };
    Fit fit(const QDateTime &at) const;
    void draw(const PainterItem &item, const Environment &env, const QRectF &part);
    // Where the layer's top-left pixel falls in the painter's image, when
    // the layer's pixels meet its own one to one.
    std::optional<QPoint> origin(const DirectPixels::Target &target) const;
    // Lays the layer's part of the image's row y from `left`, `count` pixels.
    void layRow(int y, std::uint32_t *row, int left, int count, QPoint origin, int opacity) const;
    // Finds the drawn spans of the layer's rows from `top` to `bottom`.
    void findSpans(int top, int bottom);

    QImage m_image;
    QRectF m_area;
    QRectF m_bounds;
    const PainterItem *m_item = nullptr;
    Environment m_env; // with the moment the layer shows
    Redraw m_redraw = Redraw::NextFrame;
    // The pixels of the layer the item may have drawn on, and in each row
    // the stretches that hold them: text leaves most of its box clear.
    QRect m_used;
    struct Span
    {
        int left = 0;
        int right = 0; // past the last pixel
    };
    std::vector<std::vector<Span>> m_spans;
    int m_wholeDraws = 0;
    int m_partDraws = 0;
};
