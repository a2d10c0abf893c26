#include "Faces/Lyrics/StardustLook.h"

#include "Faces/Kit/Fonts.h"
#include "Faces/Lyrics/LyricStageView.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

LyricStage::Score score()
{
    Lyrics lyrics;
    lyrics.lines.append({10,
                         13,
                         {{"Hold ", 10, 10.6},
                          {"on ", 10.7, 11},
                          {"to ", 11.1, 11.3},
                          {"the ", 11.4, 11.6},
                          {"harbour ", 11.7, 13}},
                         true});
    return LyricStage::Score(lyrics);
}

// The soft layer a quarter of the stage's size, as the stage draws it, into
// a clear picture. Added rather than laid over, which on a clear picture
// gives the same, the painter cannot be written into straight, and the look
// draws through it.
QImage drawSoft(LyricFrame frame, QSize size, bool straight)
{
    QImage image(size / 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!straight)
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.scale(0.25, 0.25);
    painter.setOpacity(0.8);
    // All that is drawn lies where the look notes it drew.
    QRect reach;
    frame.softReach = &reach;
    StardustLook::draw(painter, frame);
    painter.end();
    const QRect drawn = inkBounds(image, Qt::transparent);
    EXPECT_TRUE(drawn.isEmpty() || reach.contains(drawn));
    return image;
}

// The glow of the sung words is laid from copies blurred once per word and
// size, resampled to where the word lifts and swells: it looks as the words
// filled and blurred afresh do, as a painter that cannot be written into
// straight still gets it.
TEST(StardustLookTest, glowsFromKeptCopiesMatchBlurringTheWords)
{
    Fonts::registerAll();
    // Words from their outlines on both sides.
    const LyricDrawing::WordFills outlines(LyricDrawing::WordFills::Outlines);
    const LyricStage::Score lyrics = score();
    struct Case
    {
        const char *name;
        double time;
    };
    const Case cases[] = {
        {"the first word arriving", 10.02},
        {"the first word swelling", 10.3},
        {"one word fading as the next arrives", 10.8},
        {"a long word lifting", 12.2},
        {"the last glow fading", 13.3},
    };
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(960, 540)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(size.width());
            SCOPED_TRACE(c.name);
            LyricFrame frame{lyrics, c.time, QSizeF(size), LyricStageView::unit(QSizeF(size), 1)};
            frame.soft = true;
            frame.ink = Qt::white;
            frame.glow = QColor(255, 214, 140);
            const QImage direct = drawSoft(frame, size, true);
            const QImage expected = drawSoft(frame, size, false);
            EXPECT_FALSE(inkBounds(expected, Qt::transparent).isEmpty());
            EXPECT_LE(largestDifference(direct, expected), 2);
        }
    }
}

} // namespace
