/*
 * Paints a rounded navy tile with a faint border and a yellow symbol centred on it. The symbol
 * comes from an SVG resource found by name; if that resource is absent or cannot be parsed, the
 * tile is drawn without it.
 */
#include "UI/IconBadge.h"

#include "UI/Brand.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

IconBadge::IconBadge(const QString &systemImage, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

QString IconBadge::symbolPath(const QString &systemImage)
{
    return QStringLiteral(":/symbols/") + systemImage + QStringLiteral(".svg");
}

QSize IconBadge::sizeHint() const
{
    // A fractional size rounds up, so 20.5 gives a 21 by 21 widget, and paint centres the exact
    // 20.5 square in it.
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
    // A one-wide pen straddles its path, so the half-unit inset keeps the whole line inside the
    // tile. The radius shrinks by the same half to stay concentric.
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    drawSymbol(painter, square);
    painter.restore();
}

void IconBadge::drawSymbol(QPainter &painter, const QRectF &square) const
{
    const QString path = symbolPath(m_systemImage);
    if (!QFile::exists(path))
        return;
    QSvgRenderer symbol(path);
    if (!symbol.isValid())
        return;
    const qreal side = SymbolFraction * m_size;
    QSizeF size = symbol.defaultSize();
    size.scale(side, side, Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(size.width(), size.height()) / 2, size);

    // Symbols are single-colour shapes: draw them, then paint the yellow through them.
    const qreal dpr = painter.device()->devicePixelRatioF();
    // At a pixel ratio of 2, a 10 by 10 target gets a 20 by 20 image. The minimum of 1 by 1 avoids
    // a null image, which cannot be painted on.
    QImage glyph((target.size() * dpr).toSize().expandedTo({1, 1}),
                 QImage::Format_ARGB32_Premultiplied);
    glyph.setDevicePixelRatio(dpr);
    glyph.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is drawn.
        QPainter ink(&glyph);
        ink.setRenderHint(QPainter::Antialiasing);
        symbol.render(&ink, QRectF(QPointF(), target.size()));
        ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ink.fillRect(QRectF(QPointF(), target.size()), Brand::yellow());
    }
    painter.drawImage(target.topLeft(), glyph);
}

void IconBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}
