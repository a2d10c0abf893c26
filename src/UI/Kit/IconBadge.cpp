/*
 * Draws a rounded square tile, a faint light border and a centred symbol as vectors, so the result
 * stays sharp at any size. The widget's own repaint and outside callers share one paint method,
 * which centres a square of the badge's size in the given bounds instead of stretching to fill
 * them.
 */
#include "UI/Kit/IconBadge.h"

#include "Faces/Kit/Symbols.h"
#include "UI/Kit/BrandShapes.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

IconBadge::IconBadge(const QString &systemImage, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

QSize IconBadge::sizeHint() const
{
    // A fractional size rounds up, so 28.5 asks for a 29-pixel widget and the tile's edge is not
    // cut off.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconBadge::paint(QPainter &painter, const QRectF &bounds) const
{
    const QRectF square(bounds.center() - QPointF(m_size, m_size) / 2, QSizeF(m_size, m_size));
    const qreal radius = CornerFraction * m_size;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // drawTile
    QPainterPath tile;
    tile.addRoundedRect(square, radius, radius);
    painter.fillPath(tile, Brand::gradient(Brand::navy(), square));

    // drawInnerBorder: a one-point line just inside the edge.
    painter.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a unit of inset keeps the one-wide stroke inside the tile; the radius shrinks by as
    // much, so both curves share a centre.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    drawSymbol(painter, square);
    painter.restore();
}

void IconBadge::drawSymbol(QPainter &painter, const QRectF &square) const
{
    const qreal side = SymbolFraction * m_size;
    const QRectF box(square.center() - QPointF(side, side) / 2, QSizeF(side, side));
    Symbols::draw(painter, box, m_systemImage, Brand::yellow());
}

void IconBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}
