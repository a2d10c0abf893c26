#include "Faces/Clocks/ClockTextLine.h"

#include "Core/Clocks/ClockFont.h"
#include "Faces/Kit/Fonts.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage blank()
{
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(QColor(20, 30, 40));
    return image;
}

} // namespace

TEST(ClockTextLine, theFirstDrawStraightToTheScreenLooksAsTheImageDrawsDo)
{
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

        const ClockTextLine line;
        QImage first = blank();
        QPainter direct(&first);
        line.draw(direct, c.baseline, fit, c.color);
        direct.end();
        QImage later = blank();
        QPainter cached(&later);
        line.draw(cached, c.baseline, fit, c.color);
        cached.end();

        EXPECT_NE(first, blank()) << "the text is drawn";
        EXPECT_LE(largestDifference(first, later), 1);
    }
}
