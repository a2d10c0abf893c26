#include "Faces/Kit/FixedDigits.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QString>

namespace {

// The widest of the ten digits that share a script with this one. Large
// sizes load each glyph to measure it, and clocks ask every second, so the
// last few answers are kept; ascent and descent tell the device's scale.
qreal cellWidth(const QFont &font, const QFontMetricsF &metrics, QChar digit)
{
    struct Cell
    {
        QFont font;
        qreal ascent;
        qreal descent;
        char16_t zero;
        qreal width;
    };
    constexpr qsizetype Kept = 8;
    thread_local QList<Cell> cells;

    const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
    for (const Cell &cell : std::as_const(cells)) {
        if (cell.zero == zero && cell.ascent == metrics.ascent()
            && cell.descent == metrics.descent() && cell.font == font)
            return cell.width;
    }
    qreal widest = 0;
    for (char16_t d = 0; d < 10; ++d)
        widest = qMax(widest, metrics.horizontalAdvance(QChar(char16_t(zero + d))));
    if (cells.size() == Kept)
        cells.removeFirst();
    cells.append({font, metrics.ascent(), metrics.descent(), zero, widest});
    return widest;
}

bool isCellDigit(QChar c)
{
    return c.isDigit() && c.digitValue() >= 0;
}

// Runs of text between digits are measured and drawn whole, so their own
// kerning and shaping stay intact.
template<typename Visit>
void forEachPiece(const QString &text, Visit visit)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isCellDigit(text.at(i)))
            continue;
        if (i > start)
            visit(text.mid(start, i - start), false);
        if (i < text.size())
            visit(QString(text.at(i)), true);
        start = i + 1;
    }
}

} // namespace

QList<FixedDigits::Piece> FixedDigits::pieces(const QString &text)
{
    QList<Piece> result;
    forEachPiece(text, [&](const QString &piece, bool digit) {
        result.append({piece, digit, {}});
    });
    return result;
}

qreal FixedDigits::width(const QFont &font, const QFontMetricsF &metrics, const QString &text)
{
    qreal total = 0;
    forEachPiece(text, [&](const QString &piece, bool digit) {
        total += digit ? cellWidth(font, metrics, piece.at(0)) : metrics.horizontalAdvance(piece);
    });
    return total;
}

QRectF FixedDigits::draw(QPainter &painter,
                         const QRectF &rect,
                         Qt::Alignment alignment,
                         const QString &text,
                         QList<Piece> *drawn)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal lineWidth = width(painter.font(), metrics, text);
    const qreal lineHeight = metrics.ascent() + metrics.descent();

    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - lineWidth;
    else if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - lineWidth / 2;
    qreal top = rect.top();
    if (alignment & Qt::AlignBottom)
        top = rect.bottom() - lineHeight;
    else if (alignment & Qt::AlignVCenter)
        top = rect.center().y() - lineHeight / 2;
    const qreal baseline = top + metrics.ascent();

    const QRectF occupied(x, top, lineWidth, lineHeight);
    if (drawn)
        drawn->clear();
    // Large glyphs are filled as outlines even where the clip hides them: a
    // piece whose cell lies well outside the clip is not drawn.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    const qreal slack = 0.25 * lineHeight;
    forEachPiece(text, [&](const QString &piece, bool digit) {
        const qreal advance = metrics.horizontalAdvance(piece);
        const qreal cell = digit ? cellWidth(painter.font(), metrics, piece.at(0)) : advance;
        const QRectF reach(x - slack, top - slack, cell + 2 * slack, lineHeight + 2 * slack);
        if (clip.isNull() || clip.intersects(reach))
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline), piece);
        if (drawn)
            drawn->append({piece, digit, QRectF(x, top, cell, lineHeight)});
        x += cell;
    });
    return occupied;
}
