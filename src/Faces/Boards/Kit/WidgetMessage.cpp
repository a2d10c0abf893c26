/*
 * Paints a widget's message state and reports where its action capsule landed. The symbol is
 * pinned to the top, while the texts are stacked upwards from the bottom edge: each block is
 * measured first, drawn above the current bottom, and then moves that bottom up for the next. Text
 * is wrapped with the same text layout engine that tests whether a title fits.
 */
#include "Faces/Boards/Kit/WidgetMessage.h"

#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// The text broken into at most maxLines lines of the width; the last line
// ends in an ellipsis when text is left over.
QStringList wrapped(const QFont &font, const QString &text, qreal width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const bool last = lines.size() == maxLines - 1;
        // Eliding starts from this line's first character and takes in the whole remainder, so the
        // ellipsis falls where the width runs out. Whitespace is collapsed because the result must
        // stay on one line.
        const QString rest = text.mid(line.textStart());
        if (last && line.textStart() + line.textLength() < text.size())
            lines << FitText::elided(font, rest.simplified(), width);
        else
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Whether the text wraps into the lines without being cut.
bool fits(const QFont &font, const QString &text, qreal width, int maxLines)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lines = 0;
    bool whole = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Besides too many lines, this catches a single word wider than the line, which wrapping
        // at words cannot break. Half a pixel of excess is tolerated.
        if (++lines > maxLines || line.naturalTextWidth() > width + 0.5)
            whole = false;
    }
    layout.endLayout();
    return whole;
}

// Wrapped text with its total height, known before painting so that it can be placed by its bottom
// edge.
struct Block
{
    QFont font;
    QStringList lines;
    qreal height = 0;
};

Block block(const QFont &font, const QString &text, qreal width, int maxLines)
{
    const QStringList lines = wrapped(font, text, width, maxLines);
    return {font, lines, lines.size() * QFontMetricsF(font).height()};
}

void drawBlock(
    QPainter &painter, const Block &b, qreal left, qreal top, qreal width, const QColor &colour)
{
    painter.setFont(b.font);
    painter.setPen(colour);
    // Must be the same line height that the block was measured with, or the text would miss the
    // space reserved for it.
    const qreal line = QFontMetricsF(b.font).height();
    for (int i = 0; i < b.lines.size(); ++i)
        painter.drawText(QRectF(left, top + i * line, width, line),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         b.lines.at(i));
}

} // namespace

bool WidgetMessage::showsDetail(const WidgetLayout &layout)
{
    return layout.wide() || layout.tall();
}

qreal WidgetMessage::actionHeight(qreal unit)
{
    // Grows with the unit up to 44, until 2.2 times the label's font size needs more: unit 100
    // gives 30, unit 200 gives 44 and unit 300 gives 51.48.
    return std::max(std::min(0.3 * unit, 44.0), 2.2 * 0.078 * unit);
}

QRectF WidgetMessage::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const QRectF area = frame.content();
    const qreal u = l.unit;
    // Leaves before the painter's state is saved, so no restore is owed.
    if (u <= 0 || area.width() <= 0)
        return {};
    const qreal spacing = 0.05 * u;
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal icon = 0.15 * u;
    Symbols::draw(painter, QRectF(area.left(), area.top(), icon, icon), symbol, secondary);

    // Laid out from the bottom up: action, detail, title.
    qreal bottom = area.bottom();
    // Stays empty without an action, which tells the caller there is nothing to tap.
    QRectF actionRect;
    if (action) {
        const QFont font = WidgetText::rounded(0.078 * u, QFont::DemiBold);
        const qreal inset = 0.8 * 0.105 * u;
        const qreal height = actionHeight(u);
        // The label's width plus the inset on both sides, but never wider than the content; a
        // longer label has to fit inside.
        const qreal width = std::min(area.width(), WidgetText::width(font, *action) + 2 * inset + 2);
        actionRect = QRectF(area.left(), bottom - height, width, height);
        QColor fill = primary;
        fill.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(actionRect, height / 2, height / 2);
        WidgetText::line(painter,
                         actionRect.adjusted(inset, 0, -inset, 0),
                         *action,
                         font,
                         primary,
                         Qt::AlignCenter,
                         0.6);
        // Without an action the bottom stays at the content's edge and the next text moves down
        // into the space.
        bottom = actionRect.top() - spacing;
    }
    if (detail && showsDetail(l)) {
        const Block d = block(WidgetText::rounded(0.066 * u, QFont::Medium),
                              *detail,
                              area.width(),
                              3);
        drawBlock(painter, d, area.left(), bottom - d.height, area.width(), secondary);
        bottom -= d.height + spacing;
    }
    // The title shrinks to 0.7 of its size to fit two lines before it is cut.
    const QFont full = WidgetText::rounded(0.1 * u, QFont::DemiBold);
    QFont titleFont = full;
    // Tries 1.0, 0.95 and so on down to 0.7. Repeated subtraction may land slightly off 0.7, so
    // the tolerance admits that last step and the max below pins it to exactly 0.7.
    for (qreal scale = 1.0; scale > 0.7 - 1e-9; scale -= 0.05) {
        titleFont = WidgetText::rounded(0.1 * u * std::max(0.7, scale), QFont::DemiBold);
        if (fits(titleFont, title, area.width(), 2))
            break;
    }
    // If no size fitted, the font is still the smallest one and the second line is elided here.
    const Block t = block(titleFont, title, area.width(), 2);
    drawBlock(painter, t, area.left(), bottom - t.height, area.width(), primary);
    painter.restore();
    return actionRect;
}
