/*
 * Compares the sleeping owl's z, drawn from letters that ZzzGlyphs keeps, with the same letter
 * drawn as ordinary text. Both go onto equal black canvases, and their ink bounds and total
 * brightness must nearly agree. builds() then shows that a letter is made once for each size and
 * colour, wherever it is drawn, and that a scaling painter bypasses the kept letters.
 */
#include "Faces/Owl/ZzzGlyphs.h"

#include "Faces/Kit/Fonts.h"
#include "Support/Render.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr int s_size = 64;

QImage blank()
{
    QImage image(s_size, s_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The letter as a text centred in a cell at `at`, as it was drawn before.
QImage asText(const QPointF &at, int pixelSize, const QColor &color, qreal opacity)
{
    // The cell is 128 pixels square and starts 64 up and left of `at`, so centring the text in it
    // puts the letter's middle on `at`.
    QImage image = blank();
    QPainter painter(&image);
    painter.setOpacity(opacity);
    painter.setFont(ZzzGlyphs::font(pixelSize));
    painter.setPen(color);
    painter.drawText(QRectF(at - QPointF(s_size, s_size), QSizeF(2 * s_size, 2 * s_size)),
                     Qt::AlignCenter | Qt::TextDontClip,
                     QStringLiteral("z"));
    return image;
}

QImage kept(ZzzGlyphs &glyphs, const QPointF &at, int pixelSize, const QColor &color, qreal opacity)
{
    QImage image = blank();
    QPainter painter(&image);
    // The opacity is set on the painter, not passed to draw(), so a kept letter has to fade with
    // the painter as text does.
    painter.setOpacity(opacity);
    glyphs.draw(painter, at, pixelSize, color);
    return image;
}

// Sums the green channel, which is enough for the pure green letters on black. Half the opacity
// gives about half the sum.
qint64 ink(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGreen(image.pixel(x, y));
    return sum;
}

} // namespace

TEST(ZzzGlyphs, aKeptLetterLiesWhereTheTextDidAndLooksTheSame)
{
    // Qt substitutes another family for a font it does not know, so the fonts are registered
    // before the first letter is shaped.
    Fonts::registerAll();
    ZzzGlyphs glyphs;
    const QColor green(0, 255, 0);
    struct Case
    {
        QPointF at;
        int pixelSize;
        qreal opacity;
    };
    // Whole, half and other fractional positions are mixed with different sizes and opacities,
    // since kept letters and text may round a position differently.
    for (const Case &c : {Case{{32, 32}, 14, 1.0},
                          Case{{30.4, 33.6}, 19, 0.5},
                          Case{{20.5, 40.5}, 24, 0.8},
                          Case{{40.25, 25.75}, 9, 1.0}}) {
        SCOPED_TRACE(c.pixelSize);
        const QImage text = asText(c.at, c.pixelSize, green, c.opacity);
        const QImage letter = kept(glyphs, c.at, c.pixelSize, green, c.opacity);
        const QRect textInk = inkBounds(text, Qt::black);
        const QRect letterInk = inkBounds(letter, Qt::black);
        ASSERT_FALSE(textInk.isEmpty());
        // Text lies on whole pixels too, but for a sub-pixel start across.
        EXPECT_LE(qAbs(letterInk.top() - textInk.top()), 1);
        EXPECT_LE(qAbs(letterInk.bottom() - textInk.bottom()), 1);
        EXPECT_LE(qAbs(letterInk.left() - textInk.left()), 1);
        EXPECT_LE(qAbs(letterInk.right() - textInk.right()), 1);
        // Matching bounds could still hide a thinner or paler letter, so the total ink must agree
        // within 5 percent.
        EXPECT_NEAR(double(ink(letter)), double(ink(text)), 0.05 * double(ink(text)));
    }
}

TEST(ZzzGlyphs, eachSizeIsShapedOnceAndAScalingPainterDrawsText)
{
    Fonts::registerAll();
    ZzzGlyphs glyphs;
    const QColor yellow(255, 200, 0);
    QImage image = blank();
    QPainter painter(&image);
    // Three z's rising over many frames take a handful of sizes.
    for (int frame = 0; frame < 90; ++frame)
        for (int size : {14, 15, 16})
            glyphs.draw(painter, QPointF(20 + frame * 0.1, 40 - frame * 0.2), size, yellow);
    // The loop makes 90 * 3 = 270 draws at changing positions but in three sizes, so position must
    // not lead to a new build.
    EXPECT_EQ(glyphs.builds(), 3);
    // The night's colour is a letter of its own.
    glyphs.draw(painter, QPointF(20, 40), 14, Qt::green);
    EXPECT_EQ(glyphs.builds(), 4);

    // Growing in with a new mood, the painter scales: text, kept nowhere.
    painter.scale(0.9, 0.9);
    // The same size and colour as the letter just kept, so the painter's scale is the one
    // difference; the count must stay at 4.
    glyphs.draw(painter, QPointF(20, 40), 14, Qt::green);
    painter.end();
    EXPECT_EQ(glyphs.builds(), 4);
    EXPECT_FALSE(inkBounds(image, Qt::black).isEmpty());
}
