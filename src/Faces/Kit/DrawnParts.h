#pragma once

#include "Faces/Kit/FitText.h"

#include <QList>
#include <QRectF>
#include <QRegion>

#include <cstddef>
#include <functional>

class QColor;
class QFont;
class QPainter;
class QString;
struct Environment;

// What a paint draws, piece by piece: where each piece lies and a key of
// what it shows. A face lays its paint out through one of these, drawing or
// only noting, so the pictures of two moments can be compared without
// drawing either.
class DrawnParts
{
public:
    // Draws with `painter`, or only notes the pieces when it is null.
    explicit DrawnParts(QPainter *painter = nullptr)
        : m_painter(painter)
    {}

    // The painter drawn with; none while only noting.
    QPainter *painter() const { return m_painter; }

    // Notes a piece that draws nothing outside `rect` and looks the same
    // wherever `key` is the same; the painter to draw it with, none while
    // only noting.
    QPainter *add(const QRectF &rect, std::size_t key);

    // A line of text fitted into `rect`, as one piece.
    void text(const QRectF &rect,
              Qt::Alignment alignment,
              const QString &text,
              const QFont &font,
              const QColor &colour,
              qreal minimumScale = 0.5,
              FitText::Digits digits = FitText::Digits::Fixed);

    // A key for a line of text in a colour and font.
    static std::size_t key(const QString &text, const QColor &colour, const QFont &font);

    // Where two paints differ, in whole pixels: both places of every piece
    // that moved or changed, each grown by `margin` pixels and a fifth of its
    // height for glyphs that reach past their line. All of `whole` when the
    // paints are not made of the same pieces.
    static QRegion changed(const DrawnParts &before,
                           const DrawnParts &after,
                           const QRect &whole,
                           qreal margin);

    // For a face that turns by the minute: what the next turn after env's
    // moment changes, its paint laid out by `lay` at both moments and
    // compared. All of the bounds without a moment.
    static QRegion minuteTurn(const QRectF &bounds,
                              const Environment &env,
                              const std::function<void(DrawnParts &, const Environment &)> &lay);

private:
    struct Piece
    {
        QRectF rect;
        std::size_t key = 0;
    };

    QPainter *m_painter = nullptr;
    QList<Piece> m_pieces;
};
