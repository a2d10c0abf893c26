#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Look/Theme.h"

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// One split-flap card of the Flip look. At rest it shows its text; while
// flipping, the old upper half falls away and the new lower half comes
// down. The card's faces are kept as images, so a flip frame only copies
// and turns them.
class FlipCard final
{
public:
    static constexpr double TopSeconds = 0.2;
    static constexpr double BottomSeconds = 0.25;
    static constexpr double FlipSeconds = TopSeconds + BottomSeconds;

    struct Style
    {
        qreal width = 0;
        bool gloss = true;
        qreal radius = 0.5;
        ClockFont design = ClockFont::Rounded;
        Theme theme;

        friend bool operator==(const Style &, const Style &) = default;
    };

    // The two flaps' angles in degrees at a time into a flip: the upper one
    // from 0 to -90, then the lower one from 90 to 0.
    struct Angles
    {
        double top = 0;
        double bottom = 0;
    };
    static Angles angles(double secondsIntoFlip);

    static qreal height(qreal width) { return 1.15 * width; }
    static qreal gap(qreal width) { return qMax<qreal>(0.012 * height(width), 1); }
    static qreal cornerRadius(qreal width, qreal radius) { return 0.14 * width * radius; }

    // Draws the card with its top-left at the point: at rest when `old` is
    // empty, else flipping from it at the given time into the flip.
    void paint(QPainter &painter,
               const QPointF &topLeft,
               const Style &style,
               const QString &value,
               const QString &old,
               double secondsIntoFlip) const;

private:
    struct Face
    {
        QString text;
        Style style;
        qreal pixelRatio = 0;
        QImage image;
    };

    const QImage &face(const QString &text, const Style &style, qreal pixelRatio) const;
    const QImage &shadow(const Style &style, qreal pixelRatio) const;
    static void drawHalf(QPainter &painter,
                         const QImage &card,
                         const QRectF &card_rect,
                         bool top,
                         double angle,
                         qreal perspective,
                         qreal radius);

    // Two faces: the one shown and the one flipping away.
    mutable Face m_faces[2];
    mutable int m_next = 0;
    mutable Style m_shadowStyle;
    mutable qreal m_shadowRatio = 0;
    mutable QImage m_shadow;
};
