#pragma once

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QImage>
#include <QRect>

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
    // Draws the item afresh on the next paint, and frees the layer till then.
    void clear();

    // How often the item was drawn whole and in part, for tests and benchmarks.
    int wholeDraws() const { return m_wholeDraws; }
    int partDraws() const { return m_partDraws; }

private:
    enum class Fit { Same, Turn, Whole };
    Fit fit(const QDateTime &at) const;
    void draw(const PainterItem &item, const Environment &env, const QRectF &part);
    void compose(QPainter &painter) const;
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
