/*
 * Fits plain text into a rectangle by wrapping it at one font size after another, from full size
 * down to a floor, and draws the result. The fitted block keeps the font, the finished lines and
 * their height, and drawing uses just these without measuring again. A caller can therefore read
 * the height between the two steps to place the block, but should draw it at the width it was
 * fitted to.
 */
#include "Faces/Widgets/Desk/TextBlock.h"

#include "Faces/Kit/FitText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The lines of the text at the width; `whole` false when they run past
// maxLines or a word is wider than the width.
QStringList wrap(const QFont &font, const QString &text, qreal width, int maxLines, bool &whole)
{
    QStringList lines;
    whole = true;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Word wrap does not split a word, so one that is too wide shows up here. The half pixel
        // allows for rounding.
        if (line.naturalTextWidth() > width + 0.5)
            whole = false;
        if (lines.size() == maxLines) {
            whole = false;
            break;
        }
        // With two lines allowed and "one two three four" breaking after "two", the second entry
        // becomes "three four" even if just "three" fits. The caller then cuts it to the width,
        // which fills the line better than stopping at a word.
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            // The last line takes the rest, cut short.
            lines << text.mid(line.textStart()).simplified();
            whole = false;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

TextBlock TextBlock::fit(
    const QFont &font, const QString &text, const QSizeF &size, int maxLines, qreal minimumScale)
{
    TextBlock block;
    block.font = font;
    // pixelSize() is -1 for a font set in points; its point size is then the starting number.
    const qreal full = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // The empty block has no lines and height 0, so callers can place and draw it without a test.
    if (text.isEmpty() || size.width() <= 0 || size.height() <= 0 || full <= 0 || maxLines < 1)
        return block;
    // A scale of 1 makes the floor equal to the full size, so there is one try and no shrinking. A
    // size of 34 at scale 0.3 may go down to 10.2.
    const qreal floor = std::max<qreal>(1, full * std::clamp<qreal>(minimumScale, 0, 1));
    // Largest size first, in steps of about 4 %.
    for (qreal pixels = full;; pixels = std::max(floor, pixels * 0.96)) {
        QFont trial = font;
        trial.setPixelSize(std::max(1, int(std::floor(pixels))));
        const qreal lineHeight = QFontMetricsF(trial).height();
        // A height of 50 with lines of 20 holds two. The tiny addition keeps an exact multiple
        // from losing a line to rounding, and one line is tried even where none fits.
        const int room = std::max(1, std::min(maxLines, int(size.height() / lineHeight + 1e-6)));
        bool whole = true;
        const QStringList lines = wrap(trial, text, size.width(), room, whole);
        const bool tallEnough = lineHeight * lines.size() <= size.height() + 0.5;
        // The floor is accepted whether or not the text fits, which also ends the loop.
        if ((whole && tallEnough) || pixels <= floor) {
            block.font = trial;
            block.lineHeight = lineHeight;
            for (const QString &line : lines)
                block.lines << FitText::elided(trial, line, size.width());
            // The cut may be a wide word on an earlier line, leaving the last line without an
            // ellipsis.
            if (!whole && !block.lines.isEmpty() && !block.lines.last().endsWith(QChar(0x2026))) {
                // Cut text shows that it was cut.
                QString &last = block.lines.last();
                last = FitText::elided(trial, last + QChar(0x2026), size.width());
            }
            return block;
        }
    }
}

void TextBlock::draw(QPainter &painter,
                     const QRectF &rect,
                     const QColor &colour,
                     Qt::Alignment alignment) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    qreal y = rect.top();
    // Rows are lineHeight apart and the rect's height is not checked, so any clipping is up to the
    // caller.
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                         (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }
    painter.restore();
}
