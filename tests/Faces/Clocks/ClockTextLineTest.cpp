/*
 * Draws the same line of text twice and compares the pixels, because a ClockTextLine paints
 * directly the first time and may use a kept image afterwards. The first test sets the direct draw
 * against the later one. The second sets two image formats against each other, one that can take
 * the kept pixels straight and one that has to go through the painter. Both depend on a new
 * ClockTextLine per run, since an earlier draw would already have left an image behind.
 */
#include "Faces/Clocks/ClockTextLine.h"

#include "Core/Clocks/ClockFont.h"
#include "Faces/Kit/Fonts.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Gives the same opaque ground on each call, so it serves as the start of a draw and as the
// picture of nothing drawn.
QImage blank()
{
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 40));
    return image;
}

} // namespace

TEST(ClockTextLine, theFirstDrawStraightToTheScreenLooksAsTheImageDrawsDo)
{
    // Has to run before a font is asked for, or the text could be measured and drawn in a
    // fallback.
    Fonts::registerAll();
    struct Case
    {
        const char *name;
        ClockTextLine::Digits digits;
        QPointF baseline;
        QColor color;
    };
    const Case cases[] = {
        {"fixed digits on whole pixels", ClockTextLine::Digits::Fixed, {30, 220}, Qt::white},
        {"between pixels", ClockTextLine::Digits::Fixed, {30.4, 220.6}, QColor(250, 180, 90)},
        {"proportional, translucent",
         ClockTextLine::Digits::Proportional,
         {12.5, 200.2},
         QColor(120, 200, 255, 160)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = clockFont(ClockFont::Rounded, ClockTextRole::Time, 200, QFont::Bold);
        const ClockTextLine::Fit fit = ClockTextLine::measure(font,
                                                              QStringLiteral("12:48"),
                                                              c.digits);

        // Const, yet it keeps an image between draws. It is made inside the loop so that the first
        // draw below really is its first.
        const ClockTextLine line;
        QImage first = blank();
        QPainter direct(&first);
        line.draw(direct, c.baseline, fit, c.color);
        direct.end();
        QImage later = blank();
        QPainter cached(&later);
        // The same fit, baseline and colour as before, so that the kept image fits this draw.
        line.draw(cached, c.baseline, fit, c.color);
        cached.end();

        // Two blank images would also be equal, so this makes sure there is something to compare.
        EXPECT_NE(first, blank()) << "the text is drawn";
        // Blending by two routes may round differently, so one step of difference is let through.
        EXPECT_LE(largestDifference(first, later), 1);
    }
}

// The kept image is laid straight into an image the painter draws on where
// it can be, and only over the glyphs' tiles: what shows is what the painter
// itself lays, clipped or not.
TEST(ClockTextLine, theImageLaidStraightLooksAsThePainterLaysIt)
{
    Fonts::registerAll();
    struct Case
    {
        const char *name;
        QRect clip; // none when empty
        qreal opacity;
    };
    const Case cases[] = {
        {"whole", {}, 1.0},
        {"clipped through the digits", QRect(120, 80, 300, 90), 1.0},
        {"half seen", {}, 0.5},
    };
    const QFont font = clockFont(ClockFont::Rounded, ClockTextRole::Time, 200, QFont::Bold);
    const ClockTextLine::Fit fit = ClockTextLine::measure(font,
                                                          QStringLiteral("10:47"),
                                                          ClockTextLine::Digits::Fixed);
    const QPointF baseline(41, 230);
    const QColor colour(240, 200, 120);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The image passed in matters for its format only; each pass replaces it with a blank one
        // of full size. What remains is the second pass, the one drawn with a kept image.
        const auto draw = [&](QImage &image) {
            const ClockTextLine line;
            for (int i = 0; i < 2; ++i) {
                image = blank().convertToFormat(image.format());
                QPainter painter(&image);
                // An empty rectangle set as the clip would hide the whole text, so here it stands
                // for no clip.
                if (!c.clip.isEmpty())
                    painter.setClipRect(c.clip);
                painter.setOpacity(c.opacity);
                line.draw(painter, baseline, fit, colour);
            }
        };
        // A straight-alpha image is one the pixels cannot be laid into.
        QImage straight(1, 1, QImage::Format_ARGB32);
        draw(straight);
        QImage window(1, 1, QImage::Format_RGB32);
        draw(window);
        EXPECT_NE(window, blank()) << "the text is drawn";
        // Both sides need one format to be compared. The ground is opaque, so dropping the alpha
        // channel loses nothing.
        EXPECT_LE(largestDifference(window, straight.convertToFormat(QImage::Format_RGB32)), 1);
    }
}
