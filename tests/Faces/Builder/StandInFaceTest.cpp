#include "Faces/Builder/StandInFace.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Support/Render.h"

#include <gtest/gtest.h>

TEST(StandInFace, everyFaceHasASymbol)
{
    // Walking allFaces() brings a newly listed face under the check without a change here.
    for (Face face : allFaces()) {
        SCOPED_TRACE(qPrintable(storedName(face)));
        EXPECT_TRUE(Symbols::contains(StandInFace::symbol(face)));
    }
}

TEST(StandInFace, drawsInsideItsFrameAtEveryShape)
{
    struct Case
    {
        const char *name;
        QSize size;
        Face face;
        std::optional<FaceStyle> look;
    };
    const Case cases[] = {
        {"full screen", {1280, 800}, Face::Weather, std::nullopt},
        {"with its look", {1280, 800}, Face::NowPlaying, FaceStyle::Stardust},
        {"tall and narrow", {120, 600}, Face::Breaks, std::nullopt},
        {"tiny preview", {64, 40}, Face::Board3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StandInFace face(c.face, c.look);
        Environment env;
        const QImage image = render(c.size, face, env);
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        ASSERT_FALSE(ink.isEmpty());
        // A border of one pixel on each side must stay background: at 64 by 40 the ink may span x
        // 1 to 62 and y 1 to 38.
        EXPECT_TRUE(QRect(QPoint(), c.size).adjusted(1, 1, -1, -1).contains(ink));
        // A tiny preview's symbol is all anti-aliased edges.
        if (c.size.height() >= 100) {
            EXPECT_TRUE(containsColor(image, env.theme.accent.toColor(), 24)) << "no symbol";
        }
        EXPECT_EQ(face.nextRedraw(env), Redraw::Never);
    }
}
