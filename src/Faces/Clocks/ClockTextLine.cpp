#include "Faces/Clocks/ClockTextLine.h"

#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Regions.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

ClockTextLine::Fit ClockTextLine::measure(const QFont &font, const QString &text, Digits digits)
{
    const QFontMetricsF metrics(font);
    const qreal width = digits == Digits::Fixed ? FixedDigits::width(font, metrics, text)
                                                : metrics.horizontalAdvance(text);
    return {font, text, digits, width, metrics.ascent(), metrics.descent()};
}

ClockTextLine::Fit ClockTextLine::fit(
    const QFont &font, const QString &text, qreal width, qreal minimumScale, Digits digits)
{
    const Fit whole = measure(font, text, digits);
    if (whole.width <= width)
        return whole;
    // Only the width limits a line here; the faces fit their heights by
    // choosing the sizes.
    const QFont smaller = FitText::fitted(font, text, QSizeF(width, 1e9), minimumScale, digits);
    return measure(smaller, FitText::elided(smaller, text, width, digits), digits);
}

void ClockTextLine::draw(QPainter &painter,
                         const QPointF &baselineStart,
                         const Fit &line,
                         const QColor &color) const
{
    if (line.text.isEmpty())
        return;
    // A scaled or turned painter (a board preview) would resample the
    // image; those draw the glyphs themselves.
    if (painter.transform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.setPen(color);
        drawDirect(painter, baselineStart, line);
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Key key{line.text, line.font, line.digits, color.rgba(), ratio};
    // Whole device pixels keep the copy a plain blit.
    const QPointF device = painter.transform().map(baselineStart) * ratio;
    const QPoint baseline(int(std::lround(device.x())), int(std::lround(device.y())));
    // The first draw, often the display's first frame, goes straight to the
    // device at the image's place: fresh pages for a large image cost more
    // than the glyphs, and the image is made at the next draw.
    if (!std::exchange(m_drawn, true)) {
        painter.save();
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(color);
        drawDirect(painter, QPointF(baseline) / ratio, line);
        painter.restore();
        return;
    }
    if (!(key == m_key) || m_image.isNull())
        render(key, line);

    // Laid straight into the window's pixels where it can be, and only
    // where the glyphs are.
    if (auto target = DirectPixels::target(painter, DirectPixels::Use::Blend)) {
        const QPointF inImage = target->transform.map(baselineStart);
        const QPoint corner = QPoint(int(std::lround(inImage.x())), int(std::lround(inImage.y())))
                              - m_origin;
        target->allowed &= m_ink.translated(corner);
        DirectPixels::layOver(*target, m_image, corner);
        return;
    }
    const QPoint at = baseline - m_origin;
    painter.save();
    painter.resetTransform();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(at, m_image);
    painter.restore();
}

void ClockTextLine::render(const Key &key, const Fit &line) const
{
    // Room for glyphs that reach past their advance or line height.
    const qreal size = line.font.pixelSize() > 0 ? line.font.pixelSize() : line.height();
    const int pad = int(std::ceil(size * 0.2)) + 2;
    const qreal ratio = key.pixelRatio;
    m_used = QSize(int(std::ceil((line.width + 2 * pad) * ratio)),
                   int(std::ceil((line.height() + 2 * pad) * ratio)));
    // Fresh pages for a screen-sized image cost more than drawing the text,
    // so the memory is kept and only grows; the image is a view of it.
    if (m_storage.width() < m_used.width() || m_storage.height() < m_used.height()) {
        m_storage = QImage(m_used.expandedTo(m_storage.size()) * 1.1,
                           QImage::Format_ARGB32_Premultiplied);
    }
    m_image = QImage(m_storage.bits(),
                     m_used.width(),
                     m_used.height(),
                     m_storage.bytesPerLine(),
                     QImage::Format_ARGB32_Premultiplied);
    m_origin = QPoint(int(std::lround(pad * ratio)), int(std::lround((pad + line.ascent) * ratio)));

    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(ratio, ratio);
    painter.setPen(QColor::fromRgba(key.color));
    drawDirect(painter, QPointF(m_origin) / ratio, line);
    painter.end();
    // Glyph-sized tiles: the clear space between and around the digits is
    // most of the image.
    constexpr int InkSide = 16;
    m_ink = Regions::inkTiles(m_image, m_image.rect(), InkSide);
    m_key = key;
}

void ClockTextLine::drawDirect(QPainter &painter, const QPointF &baselineStart, const Fit &line)
{
    painter.setFont(line.font);
    if (line.digits == Digits::Fixed) {
        const QRectF rect(baselineStart.x(),
                          baselineStart.y() - line.ascent,
                          line.width,
                          line.height());
        FixedDigits::draw(painter, rect, Qt::AlignLeft | Qt::AlignTop, line.text);
    } else {
        painter.drawText(baselineStart, line.text);
    }
}
