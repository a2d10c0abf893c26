/*
 * Draws a note under a small header at the largest tried size that fits, or a hint when the note
 * is blank. Painting first finds the size by trial and then breaks the text again at that size;
 * both steps use the same line breaking, so what was measured is what gets drawn. If even the
 * smallest size is too large, the second breaking cuts the text with an ellipsis. Setting the text
 * just stores it and reports a change; the widget schedules no redraw itself, so the caller has to
 * act on the result.
 */
#include "Faces/Widgets/Media/NoteWidget.h"

#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

struct Lines
{
    // An empty entry stands for a blank line of the note and takes up a row.
    QStringList lines;
    bool cut = false; // more text than the lines hold
};

// The note broken into lines of the width, at most `limit` of them, the
// last one cut short with an ellipsis when text is left over.
Lines breakLines(const QString &text, const QFont &font, qreal width, int limit)
{
    Lines out;
    // Each paragraph gets a layout of its own, as QTextLayout does not start a new line at '\n'.
    const QStringList paragraphs = text.split(u'\n');
    const QFontMetricsF metrics(font);
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            any = true;
            line.setLineWidth(width);
            // Tested after a further line was created, so the flag means that text is really left.
            // With a limit of 3, a note of exactly three lines is not cut; a fourth line sets it.
            if (out.lines.size() == limit) {
                out.cut = true;
                break;
            }
            out.lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // A paragraph that gave no line still takes a row and counts towards the limit.
        if (!any) {
            if (out.lines.size() == limit) {
                out.cut = true;
            } else {
                out.lines << QString();
            }
        }
        if (out.cut)
            break;
    }
    if (out.cut && !out.lines.isEmpty()) {
        QString &last = out.lines.last();
        const QString ellipsis(QChar(0x2026));
        // Characters go one by one until the ellipsis fits too. Trimming afterwards turns "hello "
        // into "hello…" without a gap; if nothing fits, the ellipsis stands alone.
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        last = last.trimmed() + ellipsis;
    }
    return out;
}

// Fails on text left over, on a line wider than the area, which a single long word can cause, or
// on too much height. Three lines spaced 20 apart fit a height of 60, four do not.
bool fits(const QString &text, const QFont &font, const QSizeF &area, int limit)
{
    const Lines lines = breakLines(text, font, area.width(), limit);
    if (lines.cut)
        return false;
    const QFontMetricsF metrics(font);
    for (const QString &line : lines.lines) {
        if (metrics.horizontalAdvance(line) > area.width() + 0.5)
            return false;
    }
    return lines.lines.size() * metrics.lineSpacing() <= area.height() + 0.5;
}

} // namespace

NoteWidget::NoteWidget(QString text)
    : m_text(std::move(text))
{}

bool NoteWidget::setText(const QString &text)
{
    if (m_text == text)
        return false;
    m_text = text;
    return true;
}

int NoteWidget::maximumLines(const QSizeF &size, qreal unit)
{
    return size.height() > 1.5 * unit ? 8 : 3;
}

qreal NoteWidget::fullSize(const QSizeF &size, qreal unit)
{
    // With u = 100, a height of 60 gives 0.42 × 39 = 16.38, and a height of 100 gives 30 instead
    // of 33.18. The inner maximum keeps a very low widget at 0 instead of a negative size.
    return std::min(0.3 * unit, 0.42 * std::max(0.0, size.height() - 0.21 * unit));
}

QFont NoteWidget::font(qreal pixelSize)
{
    return WidgetText::rounded(pixelSize, QFont::DemiBold);
}

qreal NoteWidget::fittedSize(const QString &text, const QSizeF &area, qreal full, int lines)
{
    const qreal floor = full * MinimumScale;
    // From 30 the sizes tried are 30, 28.2, 26.5 and so on down to the floor of 9. The floor is
    // returned untested, so the caller must be ready to cut the text. A full size of 0 skips the
    // loop and returns 0.
    for (qreal pixels = full; pixels > floor; pixels *= 0.94) {
        if (fits(text, font(pixels), area, lines))
            return pixels;
    }
    return floor;
}

void NoteWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Trimmed for drawing only; text() still returns the note as it was set.
    const QString text = m_text.trimmed();
    if (text.isEmpty()) {
        WidgetMessage{QStringLiteral("note.text"),
                      QStringLiteral("No note"),
                      QStringLiteral("Write one in Settings › Faces › Note."),
                      {}}
            .draw(painter, bounds, env);
        return;
    }
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const QRectF header = WidgetHeader::draw(painter,
                                             frame.content(),
                                             l,
                                             QStringLiteral("pin.fill"),
                                             QStringLiteral("Note"),
                                             env.theme);
    const QRectF area(frame.content().left(),
                      header.bottom() + 0.05 * l.unit,
                      frame.content().width(),
                      std::max(0.0, frame.content().bottom() - header.bottom() - 0.05 * l.unit));
    if (area.isEmpty())
        return;
    // Limit and full size come from the whole widget, while the fit is tested against the smaller
    // area under the header.
    const int limit = maximumLines(bounds.size(), l.unit);
    const qreal pixels = fittedSize(text, area.size(), fullSize(bounds.size(), l.unit), limit);
    const QFont used = font(pixels);
    const QFontMetricsF metrics(used);
    // At the smallest size what does not fit is cut at the last line that does.
    const int room = std::max(1, int(area.height() / metrics.lineSpacing()));
    // With a limit of 8 but room for 5, five lines are drawn and the fifth ends in the ellipsis.
    const Lines lines = breakLines(text, used, area.width(), std::min(limit, room));
    painter.save();
    // Clipped to the area, not the widget, so tall glyphs or a wide word cannot run into the
    // header or the margins.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setFont(used);
    painter.setPen(env.theme.primary.toColor());
    qreal y = area.top();
    for (const QString &line : lines.lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += metrics.lineSpacing();
    }
    painter.restore();
}
