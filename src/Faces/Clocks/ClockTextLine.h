#pragma once

#include "Faces/Kit/FitText.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>

class QPainter;
class QPointF;

// One line of clock text, measured with its digits in fixed cells and drawn
// from an image made once per text, font and colour: the raster painter
// fills glyphs this large as outlines on every paint otherwise.
class ClockTextLine final
{
public:
    using Digits = FitText::Digits;

    // A line fitted to its width: the font it ended at and what it shows.
    struct Fit
    {
        QFont font;
        QString text;
        Digits digits = Digits::Proportional;
        qreal width = 0;
        qreal ascent = 0;
        qreal descent = 0;

        qreal height() const { return ascent + descent; }
    };

    // The text in the font when it fits the width, else shrunk to no less
    // than minimumScale of its size, and cut short if that is not enough.
    static Fit fit(const QFont &font,
                   const QString &text,
                   qreal width,
                   qreal minimumScale,
                   Digits digits = Digits::Proportional);
    static Fit measure(const QFont &font, const QString &text, Digits digits = Digits::Proportional);

    // Draws the line with the start of its baseline at the point.
    void draw(QPainter &painter,
              const QPointF &baselineStart,
              const Fit &line,
              const QColor &color) const;

private:
    struct Key
    {
        QString text;
        QFont font;
        Digits digits = Digits::Proportional;
        QRgb color = 0;
        qreal pixelRatio = 0;

        friend bool operator==(const Key &, const Key &) = default;
    };

    void render(const Key &key, const Fit &line) const;
    static void drawDirect(QPainter &painter, const QPointF &baselineStart, const Fit &line);

    mutable bool m_drawn = false;
    mutable Key m_key;
    mutable QImage m_storage;
    mutable QImage m_image;
    mutable QSize m_used;
    // Where the baseline starts inside the image, in device pixels.
    mutable QPoint m_origin;
    // The image's tiles that hold any ink: only those are laid.
    mutable QRegion m_ink;
};
