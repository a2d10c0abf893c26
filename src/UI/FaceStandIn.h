#pragma once

#include "Core/Face.h"
#include "Faces/PainterItem.h"

class Defaults;

// Draws a face's title and its stored look, for pages whose face has no
// view of its own yet.
class FaceStandIn final : public PainterItem
{
public:
    // The defaults are not owned and outlive the item.
    FaceStandIn(Face face, const Defaults &defaults);

    Face face() const { return m_face; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    Face m_face;
    const Defaults &m_defaults;
};
