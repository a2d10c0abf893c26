#include "Faces/Owl/ZzzGlyphs.h"

#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

static const QString s_letter = QStringLiteral("z");
// Room for the anti-aliased edge around the letter's ink.
static constexpr int s_margin = 2;

QFont ZzzGlyphs::font(int pixelSize)
{
    QFont font(Fonts::Rounded);
    font.setWeight(QFont::Black);
    font.setPixelSize(pixelSize);
    return font;
}

const ZzzGlyphs::Glyph &ZzzGlyphs::glyph(int pixelSize, const QColor &color, qreal scale)
{
    if (color != m_color || scale != m_scale) {
        m_glyphs.clear();
        m_color = color;
        m_scale = scale;
    }
    const auto found = m_glyphs.find(pixelSize);
    if (found != m_glyphs.end())
        return found->second;

    const QFont letterFont = font(pixelSize);
    const QFontMetricsF metrics(letterFont);
    // Where a text centred on a point starts its baseline.
    const QPointF offset(-metrics.horizontalAdvance(s_letter) / 2,
                         -metrics.height() / 2 + metrics.ascent());
    const QRectF ink = metrics.boundingRect(s_letter);
    const QPoint origin(int(std::ceil(-ink.left() * scale)) + s_margin,
                        int(std::ceil(-ink.top() * scale)) + s_margin);
    const QSize size(origin.x() + int(std::ceil(ink.right() * scale)) + s_margin,
                     origin.y() + int(std::ceil(ink.bottom() * scale)) + s_margin);
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.setFont(letterFont);
    painter.setPen(color);
    painter.drawText(QPointF(origin) / scale, s_letter);
    painter.end();
    ++m_builds;
    return m_glyphs.emplace(pixelSize, Glyph{image, origin, offset}).first->second;
}

void ZzzGlyphs::draw(QPainter &painter, const QPointF &at, int pixelSize, const QColor &color)
{
    // Kept letters serve a painter that only moves; one that scales, as a
    // change of mood does for a moment, draws the text.
    const QTransform device = painter.deviceTransform();
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (device.type() > QTransform::TxScale || device.m11() != scale || device.m22() != scale) {
        painter.save();
        painter.setFont(font(pixelSize));
        painter.setPen(color);
        const QRectF cell(at - QPointF(pixelSize, pixelSize), QSizeF(2 * pixelSize, 2 * pixelSize));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextDontClip, s_letter);
        painter.restore();
        return;
    }
    const Glyph &letter = glyph(pixelSize, color, scale);
    // The baseline's start on a whole device pixel, as text lies.
    const QPointF start = device.map(at + letter.offset);
    const QPoint corner = QPoint(int(std::lround(start.x())), int(std::lround(start.y())))
                          - letter.origin;
    painter.save();
    // Undoes the pixel ratio too, so the letter's pixels land one to one.
    painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.drawImage(corner, letter.image);
    painter.restore();
}
