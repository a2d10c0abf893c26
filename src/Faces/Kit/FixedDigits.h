#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <Qt>

class QFont;
class QFontMetricsF;
class QPainter;

// One line of text whose digits each sit in a cell as wide as the widest
// digit of their script, so a clock's figures never shift as they change.
// Qt 6.4 cannot switch on a font's tabular figures, hence the cells.
class FixedDigits final
{
public:
    // A piece of a line: one digit in its cell, or a run of other text
    // between digits, drawn whole; where it was drawn, when it was.
    struct Piece
    {
        QString text;
        bool digit = false;
        QRectF rect;

        friend bool operator==(const Piece &, const Piece &) = default;
    };

    // The line's pieces, not yet placed.
    static QList<Piece> pieces(const QString &text);
    // `metrics` are the font's on the device drawn to.
    static qreal width(const QFont &font, const QFontMetricsF &metrics, const QString &text);
    // Draws in the painter's font, aligned in the rect and never clipped by
    // it; returns the rect the line occupies, and each piece where it was
    // drawn when asked.
    static QRectF draw(QPainter &painter,
                       const QRectF &rect,
                       Qt::Alignment alignment,
                       const QString &text,
                       QList<Piece> *drawn = nullptr);
};
