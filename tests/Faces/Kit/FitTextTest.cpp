/*
 * Shrinks, cuts and draws text through FitText, then judges it by the ink left in an image and by
 * the font and string that come back. drawFitted does the painting for the shape test, while the
 * other tests measure with font metrics and call fitted, elided and wholeWidth directly. The
 * bundled fonts have to be registered before anything is measured, since every width depends on
 * the family that answers.
 */
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Support/Render.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Kept free on each side of the text's rectangle, so that ink running over lands on visible pixels
// instead of being clipped at the image's edge.
constexpr int Margin = 10;

struct Drawn
{
    QImage image;
    QFont font;
};

// Paints white on black, so any pixel that is not black counts as ink. The font that draw settled
// on is returned with the image, because its size cannot be read from the painter, whose own font
// must stay unchanged.
Drawn drawFitted(QSize size,
                 const QString &text,
                 int pixelSize,
                 qreal minimumScale,
                 FitText::Digits digits,
                 Qt::Alignment alignment)
{
    Fonts::registerAll();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    QFont font(Fonts::Standard);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRectF area = QRectF(QPointF(), QSizeF(size)).adjusted(Margin, Margin, -Margin, -Margin);
    const QFont used = FitText::draw(painter, area, alignment, text, minimumScale, digits);
    EXPECT_EQ(painter.font(), font) << "the painter's font is left as it was";
    return {image, used};
}

} // namespace

TEST(FitText, staysInsideItsRectAtEveryShape)
{
    using Digits = FitText::Digits;
    struct Case
    {
        const char *name;
        QSize size;
        QString text;
        int pixelSize;
        qreal minimumScale;
        Digits digits;
        int fewestPixels; // the size may not drop below this
        bool whole;       // false: even the minimum is too wide, so it is cut
        // Last and with a default, so rows that want centred text can leave it out.
        Qt::Alignment alignment = Qt::AlignCenter;
    };
    const Case cases[] = {
        {"wide display", {900, 300}, "12:58", 200, 0.2, Digits::Fixed, 40, true},
        {"narrow widget", {160, 200}, "12:58:08", 120, 0.1, Digits::Fixed, 12, true},
        {"tiny preview", {60, 40}, "12:58:08", 120, 0.05, Digits::Fixed, 6, true},
        {"leading digits in a widget",
         {160, 60},
         "10:45",
         90,
         0.2,
         Digits::Fixed,
         18,
         true,
         Qt::AlignLeft | Qt::AlignBottom},
        {"trailing title",
         {300, 50},
         "Tokyo, Japan",
         60,
         0.3,
         Digits::Proportional,
         18,
         true,
         Qt::AlignRight | Qt::AlignTop},
        {"a font too tall for its row shrinks past the minimum",
         {400, 40},
         "Wednesday, 28 February",
         60,
         0.5,
         Digits::Proportional,
         1,
         true},
        {"too long even at the minimum is cut",
         {200, 60},
         "A rather long title that cannot fit",
         40,
         0.5,
         Digits::Proportional,
         20,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn
            = drawFitted(c.size, c.text, c.pixelSize, c.minimumScale, c.digits, c.alignment);
        const QRect ink = inkBounds(drawn.image, Qt::black);
        ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
        // One pixel inside the margin: ink that touches it overflowed.
        const QRect allowed = QRect(QPoint(), c.size)
                                  .adjusted(Margin + 1, Margin + 1, -Margin - 1, -Margin - 1);
        EXPECT_TRUE(allowed.contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        EXPECT_GE(drawn.font.pixelSize(), c.fewestPixels);
        // The same width as the allowed rectangle: 200 across leaves 200 - 20 - 2 = 178.
        const qreal room = c.size.width() - 2 * Margin - 2;
        // Elides again with the font that was drawn: getting the same string back means nothing
        // had to be cut at that size.
        EXPECT_EQ(FitText::elided(drawn.font, c.text, room, c.digits) == c.text, c.whole);
    }
}

TEST(FitText, shrinksOnlyAsFarAsNeededAndNeverGrows)
{
    Fonts::registerAll();
    QFont font(Fonts::Standard);
    font.setPixelSize(50);
    const QFontMetricsF natural(font);
    // The width at 50 pixels is the yardstick: the rooms below are multiples of it, so the
    // expected sizes follow from the same factors.
    const qreal width = natural.horizontalAdvance("Calendar");

    const QFont roomy = FitText::fitted(font, "Calendar", QSizeF(width * 3, 200), 0.5);
    EXPECT_EQ(roomy.pixelSize(), 50);

    // Room for 0.6 of the width asks for about 30 pixels, far above the minimum of 0.1 * 50 = 5,
    // so the width alone decides. The result may be as small as 27.
    const QFont half = FitText::fitted(font, "Calendar", QSizeF(width * 0.6, 200), 0.1);
    EXPECT_LE(QFontMetricsF(half).horizontalAdvance("Calendar"), width * 0.6);
    // Within a few pixels of the largest size that fits.
    EXPECT_GE(half.pixelSize(), 50 * 0.6 - 3);

    // A tenth of the width would need about 5 pixels, but the minimum scale stops the shrinking at
    // 0.5 * 50 = 25, even though the text is still too wide.
    const QFont floor = FitText::fitted(font, "Calendar", QSizeF(width * 0.1, 200), 0.5);
    EXPECT_EQ(floor.pixelSize(), 25);
}

TEST(FitText, elidesOnlyWhatDoesNotFit)
{
    Fonts::registerAll();
    QFont font(Fonts::Standard);
    font.setPixelSize(20);
    const QFontMetricsF metrics(font);
    EXPECT_EQ(FitText::elided(font, "Note", 500), "Note");
    // The room is measured from the expected result itself, so the cut text with its ellipsis just
    // fits and one more letter would not.
    const QString cut = FitText::elided(font, "Break Streak", metrics.horizontalAdvance("Break S…"));
    EXPECT_EQ(cut, "Break S…");
    // With room for not even the ellipsis, the result is empty.
    EXPECT_EQ(FitText::elided(font, "Break", 1), "");
}

TEST(FitText, aRectOfTheWholeWidthShowsTheTextWhole)
{
    Fonts::registerAll();
    // What a row's elapsed time measures its place with, on plain and
    // high-density cards: drawn there it is never cut or shrunk.
    for (qreal ratio : {1.0, 1.5, 2.0}) {
        for (const char *text : {"1m", "12m", "1h 05m", "3d"}) {
            for (FitText::Digits digits : {FitText::Digits::Fixed, FitText::Digits::Proportional}) {
                SCOPED_TRACE(testing::Message() << ratio << " " << text << " " << int(digits));
                // The pixel size grows with the ratio, so the card stays 400 by 60 in points: at
                // 1.5 it has 600 by 90 pixels.
                QImage image(QSize(400, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                QFont font(Fonts::Rounded);
                font.setPixelSize(11);
                font.setWeight(QFont::DemiBold);
                painter.setFont(font);
                // Measured against the same image that fitted and elided get below, so all three
                // work at one density.
                const qreal width = FitText::wholeWidth(font, text, digits, painter.device());
                // Two points less than wholeWidth returned must still be enough, so that width has
                // to include some slack.
                EXPECT_EQ(FitText::fitted(font, text, QSizeF(width - 2, 40), 1.0, digits, &image)
                              .pixelSize(),
                          11);
                EXPECT_EQ(FitText::elided(font, text, width - 2, digits, &image), text);
            }
        }
    }
}
