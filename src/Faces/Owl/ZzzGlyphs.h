#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>

#include <map>

class QPainter;

// The sleeping owl's letter "z", shaped and rasterised once per pixel size
// and colour, then laid on whole device pixels: the z's move many times a
// second, and shaping the letter afresh each time costs more than the frame.
class ZzzGlyphs final
{
public:
    // The letter's font at a pixel size: the rounded face, heavy.
    static QFont font(int pixelSize);

    // Draws "z" centred on `at` (logical), as a text centred in a cell there
    // would be, at the painter's opacity. A painter that does more than
    // move, as while a new mood grows in, gets the text drawn as usual.
    void draw(QPainter &painter, const QPointF &at, int pixelSize, const QColor &color);

    // How many letters were rasterised so far.
    int builds() const { return m_builds; }

private:
    struct Glyph
    {
        QImage image;   // device pixels, premultiplied
        QPoint origin;  // the baseline's start within the image
        QPointF offset; // from the centre to the baseline's start, logical
    };

    const Glyph &glyph(int pixelSize, const QColor &color, qreal scale);

    std::map<int, Glyph> m_glyphs;
    QColor m_color;
    qreal m_scale = 0;
    int m_builds = 0;
};
