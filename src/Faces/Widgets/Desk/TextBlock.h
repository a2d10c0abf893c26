#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Text over a few lines: the largest size down to a share of the font's
// that wraps into the lines and the rect; what is still too long ends in an
// ellipsis on the last line. Plain text only.
struct TextBlock
{
    QFont font;
    QStringList lines;
    qreal lineHeight = 0;

    qreal height() const { return lineHeight * lines.size(); }

    static TextBlock fit(const QFont &font,
                         const QString &text,
                         const QSizeF &size,
                         int maxLines,
                         qreal minimumScale);
    // Draws the lines from the top of the rect, each aligned as asked.
    void draw(QPainter &painter,
              const QRectF &rect,
              const QColor &colour,
              Qt::Alignment alignment) const;
};
