#include "Faces/Kit/FitText.h"

#include "Faces/Kit/FixedDigits.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal EdgeBleed = 1.0;

qreal lineWidth(const QFont &font,
                const QFontMetricsF &metrics,
                const QString &text,
                FitText::Digits digits)
{
    return digits == FitText::Digits::Fixed ? FixedDigits::width(font, metrics, text)
                                            : metrics.horizontalAdvance(text);
}

QFontMetricsF metricsFor(const QFont &font, const QPaintDevice *device)
{
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

QFont scaled(const QFont &font, qreal scale)
{
    QFont result = font;
    if (font.pixelSize() > 0)
        result.setPixelSize(qMax(1, int(std::floor(font.pixelSize() * scale))));
    else
        result.setPointSizeF(qMax(0.5, font.pointSizeF() * scale));
    return result;
}

} // namespace

QFont FitText::fitted(const QFont &font,
                      const QString &text,
                      const QSizeF &size,
                      qreal minimumScale,
                      Digits digits,
                      const QPaintDevice *device)
{
    const qreal floorScale = qBound(0.01, minimumScale, 1.0);
    qreal scale = 1.0;
    QFont current = font;
    // Glyph widths do not scale exactly with the size (hinting, whole
    // pixel sizes), so measure again after each step. Always step down a
    // little, or rounding could keep the same size.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QFontMetricsF metrics = metricsFor(current, device);
        const qreal width = lineWidth(current, metrics, text, digits);
        const qreal height = metrics.ascent() + metrics.descent();
        const bool fitsWidth = width <= size.width();
        const bool fitsHeight = height <= size.height();
        if (fitsWidth && fitsHeight)
            return current;
        qreal next = scale;
        // A line taller than its row would run into its neighbours, so the
        // height is met whatever the minimum; only the width gives way to
        // the ellipsis.
        if (!fitsHeight)
            next = qMax(0.01, qMin(scale * size.height() / height, scale * 0.97));
        if (!fitsWidth && scale > floorScale && width > 0)
            next = qMin(next, qMax(floorScale, qMin(scale * size.width() / width, scale * 0.97)));
        if (next >= scale)
            break;
        scale = next;
        current = scaled(font, scale);
    }
    return current;
}

QString FitText::elided(
    const QFont &font, const QString &text, qreal width, Digits digits, const QPaintDevice *device)
{
    const QFontMetricsF metrics = metricsFor(font, device);
    if (lineWidth(font, metrics, text, digits) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        // Never split a surrogate pair.
        if (text.at(keep - 1).isHighSurrogate())
            continue;
        const QString candidate = text.left(keep).trimmed() + ellipsis;
        if (lineWidth(font, metrics, candidate, digits) <= width)
            return candidate;
    }
    return lineWidth(font, metrics, ellipsis, digits) <= width ? ellipsis : QString();
}

qreal FitText::wholeWidth(const QFont &font,
                          const QString &text,
                          Digits digits,
                          const QPaintDevice *device)
{
    return lineWidth(font, metricsFor(font, device), text, digits) + 2 * EdgeBleed;
}

QFont FitText::draw(QPainter &painter,
                    const QRectF &rect,
                    Qt::Alignment alignment,
                    const QString &text,
                    qreal minimumScale,
                    Digits digits,
                    QList<FixedDigits::Piece> *drawn)
{
    const QFont before = painter.font();
    // Anti-aliased edges bleed up to a pixel past the advance and the line
    // height, so fit into a pixel less on each side.
    const QRectF room = rect.width() > 2 * EdgeBleed && rect.height() > 2 * EdgeBleed
                            ? rect.adjusted(EdgeBleed, EdgeBleed, -EdgeBleed, -EdgeBleed)
                            : rect;
    const QFont font = fitted(before, text, room.size(), minimumScale, digits, painter.device());
    const QString shown = elided(font, text, room.width(), digits, painter.device());
    painter.setFont(font);
    if (digits == Digits::Fixed)
        FixedDigits::draw(painter, room, alignment, shown, drawn);
    else
        painter.drawText(room, alignment | Qt::TextSingleLine | Qt::TextDontClip, shown);
    painter.setFont(before);
    return font;
}
