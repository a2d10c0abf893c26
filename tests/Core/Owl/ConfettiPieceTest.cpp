/*
 * Checks that the confetti follows fixed paths, computed from the time and the canvas size, so any
 * moment can be asked for directly. One test pins single pieces to exact values, the other samples
 * half a minute to check the limits.
 */
#include "Core/Owl/ConfettiPiece.h"

#include <gtest/gtest.h>

TEST(ConfettiPiece, piecesFollowTheirFixedPaths)
{
    // Independently computed for a 300 × 200 canvas at t = 2.5 s.
    struct Case
    {
        int index;
        QPointF centre;
        double rotation;
        double opacity;
    };
    const Case cases[] = {
        {1, {55.87769887061883, 152.8387942471746}, 20.489800000000002, 1},
        {5, {231.12334955047731, 6.491444977393779}, 72.449, 1},
        {19, {}, 0, 0.22059273725087425}, // near the bottom: fading out
    };
    const QList<ConfettiPiece> pieces = ConfettiPiece::at(2.5, {300, 200});
    ASSERT_EQ(pieces.size(), 28);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        const ConfettiPiece &piece = pieces[c.index];
        // A null centre, as for piece 19, marks a row that checks opacity and palette index but
        // not place or rotation.
        if (!c.centre.isNull()) {
            EXPECT_NEAR(piece.centre.x(), c.centre.x(), 1e-9);
            EXPECT_NEAR(piece.centre.y(), c.centre.y(), 1e-9);
            EXPECT_NEAR(piece.rotationRadians, c.rotation, 1e-9);
        }
        EXPECT_NEAR(piece.opacity, c.opacity, 1e-9);
        // Four colours repeat along the list: piece 5 gets index 1, piece 19 gets 3.
        EXPECT_EQ(piece.paletteIndex, c.index % 4);
    }
}

// On this canvas y runs from -20 to just under 200, and x from -9 to 294.
TEST(ConfettiPiece, piecesStayOnTheCanvasBand)
{
    const QSizeF canvas(300, 200);
    for (double t = 0; t < 30; t += 0.37) {
        for (const ConfettiPiece &piece : ConfettiPiece::at(t, canvas)) {
            EXPECT_GE(piece.centre.y(), -0.1 * canvas.height());
            EXPECT_LT(piece.centre.y(), canvas.height());
            EXPECT_GE(piece.opacity, 0);
            EXPECT_LE(piece.opacity, 1);
            EXPECT_GE(piece.centre.x(), -0.03 * canvas.width());
            EXPECT_LE(piece.centre.x(), 0.98 * canvas.width());
        }
    }
    // The first piece starts at the top left, fully visible and unturned.
    const ConfettiPiece first = ConfettiPiece::at(0, canvas).front();
    EXPECT_EQ(first, (ConfettiPiece{QPointF(15, -20), 0, 1, 0}));
}
