#pragma once

#include "Faces/Kit/PainterItem.h"

// An item that draws nothing and asks to be drawn again as often as it is
// told to, standing in for a backdrop.
class PacedItem final : public PainterItem
{
public:
    explicit PacedItem(Redraw redraw)
        : m_redraw(redraw)
    {}
    void paint(QPainter &, const QRectF &, const Environment &) const override {}
    Redraw nextRedraw(const Environment &) const override { return m_redraw; }

private:
    Redraw m_redraw;
};
