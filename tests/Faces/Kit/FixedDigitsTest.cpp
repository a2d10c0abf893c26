/*
 * Checks that digits are set in cells of equal width, first in the measured widths and then in the
 * pixels drawn. Both tests and the drawing helper take their font from clockFont, so a cell
 * measured with it can be used to find the same cell in an image.
 */
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QFont clockFont()
{
    Fonts::registerAll();
    QFont font(Fonts::Standard);
    font.setPixelSize(80);
    return font;
}

// The text's rectangle spans x from 20 to 580. The pixel comparison below relies on those edges
// and on their middle, 300.
QImage drawn(const QString &text, Qt::Alignment alignment)
{
    QImage image(600, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(clockFont());
    painter.setPen(Qt::white);
    FixedDigits::draw(painter, QRectF(20, 20, 560, 100), alignment, text);
    return image;
}

} // namespace

TEST(FixedDigits, everyReadingOfAClockHasTheSameWidth)
{
    const QFontMetricsF metrics(clockFont());
    // Without cells the test would prove nothing: Inter's figures differ.
    ASSERT_NE(metrics.horizontalAdvance("1"), metrics.horizontalAdvance("8"));
    const qreal widest = FixedDigits::width(clockFont(), metrics, "88:88");
    for (const char *reading : {"11:11", "10:07", "23:59", "00:00"}) {
        SCOPED_TRACE(reading);
        EXPECT_DOUBLE_EQ(FixedDigits::width(clockFont(), metrics, reading), widest);
    }
    // Cells are remembered per font and size, never lent to another.
    QFont half = clockFont();
    half.setPixelSize(clockFont().pixelSize() / 2);
    const qreal halfWidest = FixedDigits::width(half, QFontMetricsF(half), "88:88");
    // Advances need not scale exactly with the pixel size, so the half-size line may be off by 3
    // percent of the full width.
    EXPECT_NEAR(halfWidest, widest / 2, widest * 0.03);
    QFont mono = clockFont();
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    EXPECT_NE(FixedDigits::width(mono, QFontMetricsF(mono), "88:88"), widest);
    // Asked again after two other fonts, the first must still get its own width.
    EXPECT_DOUBLE_EQ(FixedDigits::width(clockFont(), metrics, "88:88"), widest);
}

TEST(FixedDigits, digitsStayPutBetweenTwoReadings)
{
    struct Case
    {
        const char *name;
        Qt::Alignment alignment;
    };
    const Case cases[] = {
        {"left", Qt::AlignLeft | Qt::AlignVCenter},
        {"centred", Qt::AlignCenter},
        {"right", Qt::AlignRight | Qt::AlignVCenter},
    };
    // Only the first digit changes, so everything from the second cell on
    // must be the same pixels in both readings.
    const QFontMetricsF metrics(clockFont());
    const qreal cell = FixedDigits::width(clockFont(), metrics, "0");
    const qreal lineWidth = FixedDigits::width(clockFont(), metrics, "1:00");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage first = drawn("1:00", c.alignment);
        const QImage second = drawn("8:00", c.alignment);
        qreal start = 20;
        if (c.alignment & Qt::AlignHCenter)
            start = 300 - lineWidth / 2;
        else if (c.alignment & Qt::AlignRight)
            start = 580 - lineWidth;
        // The second cell can begin between two pixels, so the column it shares with the first is
        // skipped. With start 20 and a cell of 50.5, the rest begins at 71 and is 529 wide, up to
        // the image's edge at 600.
        const QRect rest(int(start + cell) + 1, 0, 600 - int(start + cell) - 1, 140);
        EXPECT_EQ(first.copy(rest), second.copy(rest));
        // Rules out a pass in which the changed digit was not drawn at all.
        EXPECT_NE(first, second);
    }
}
