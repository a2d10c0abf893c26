/*
 * Lays out and paints a symbol, a title and an optional detail as one column centred in the
 * bounds. Each size is a share of one measure, and the texts are measured with the same fonts,
 * width and flags they are later drawn with. The block's full height is therefore known before the
 * first piece is placed.
 */
#include "Faces/Kit/FaceMessage.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

qreal FaceMessage::measure(const QRectF &bounds)
{
    // Bounds of 1000 × 800 give 620, so the symbol is 74.4 wide, the title 34 pixels and the
    // detail 21.
    return qMin(0.62 * bounds.width(), bounds.height());
}

static QFont messageFont(qreal size, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setWeight(weight);
    // A pixel size must be above zero, so tiny bounds still get a font of 1.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

void FaceMessage::paint(QPainter &painter,
                        const QRectF &bounds,
                        const Environment &env,
                        qreal scale) const
{
    if (bounds.isEmpty())
        return;
    const qreal s = measure(bounds);
    const qreal spacing = 0.03 * s;
    const qreal symbolSide = 0.12 * s;
    const qreal width = 0.7 * bounds.width();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

    const QFont titleFont = messageFont(0.055 * s, QFont::DemiBold);
    const QFont detailFont = messageFont(0.034 * s, QFont::Medium);
    // The height is practically unlimited, so only the width decides where the text wraps.
    const QRectF wide(0, 0, width, 1e6);
    const QRectF titleBox = QFontMetricsF(titleFont).boundingRect(wide, flags, title);
    QRectF detailBox;
    if (detail)
        detailBox = QFontMetricsF(detailFont).boundingRect(wide, flags, *detail);

    // These terms must match the steps added to y below, or the block sits off centre.
    qreal total = symbolSide + 0.02 * s + spacing + titleBox.height();
    if (detail)
        total += spacing + detailBox.height();

    painter.save();
    const QPointF centre = bounds.center();
    // Scaling happens after the layout, so line breaks stay the same at every scale; at 1.2 the
    // text column spans 0.84 of the bounds' width.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    qreal y = centre.y() - total / 2;
    QColor symbolTint = env.theme.primary.toColor();
    symbolTint.setAlphaF(0.6f);
    Symbols::draw(painter,
                  QRectF(centre.x() - symbolSide / 2, y, symbolSide, symbolSide),
                  symbol,
                  symbolTint);
    y += symbolSide + 0.02 * s + spacing;

    painter.setPen(env.theme.primary.toColor());
    painter.setFont(titleFont);
    painter.drawText(QRectF(centre.x() - width / 2, y, width, titleBox.height()), flags, title);
    y += titleBox.height() + spacing;

    if (detail) {
        painter.setPen(env.theme.secondary.toColor());
        painter.setFont(detailFont);
        painter.drawText(QRectF(centre.x() - width / 2, y, width, detailBox.height()),
                         flags,
                         *detail);
    }
    painter.restore();
}
