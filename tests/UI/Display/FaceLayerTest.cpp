/*
 * Tests how FaceLayer keeps painted faces in an image, repaints the stale parts and lays the
 * result over a backdrop. A call to bring() passes a size, a scale and a paint callback, and the
 * callback runs only when something has changed. Afterwards ink() tells which tiles hold painted
 * pixels, and composite() puts backdrop and faces onto another painter.
 */
#include "UI/Display/FaceLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(FaceLayer, theLayerIsRedrawnWhereTheFacesChangedAndInkedByTiles)
{
    FaceLayer layer;
    QList<QRect> digits{{40, 40, 20, 20}};
    int drawn = 0;
    // Captures by reference, so a later change to digits reaches the next bring() through the same
    // callback, and drawn counts the repaints.
    const auto faces = [&](QPainter &painter) {
        ++drawn;
        for (const QRect &digit : digits)
            painter.fillRect(digit, Qt::white);
    };
    const QImage *image = &layer.bring({300, 200}, 1.0, faces);
    EXPECT_EQ(image->pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(image->pixel(150, 150), 0u) << "clear around the faces";
    // The digit covers 40 to 59 on both axes, inside the 32-pixel tile that runs from 32 to 63.
    EXPECT_EQ(layer.ink(), QRegion(32, 32, 32, 32)) << "the one tile with ink";

    layer.bring({300, 200}, 1.0, faces);
    EXPECT_EQ(drawn, 1) << "nothing changed";

    // The digit moves: its old and new places are stale, nothing else.
    digits = {{140, 140, 20, 20}};
    // The old place has to be marked too: the callback no longer paints there, so only clearing
    // the stale region removes the old digit.
    layer.markStale(QRegion(40, 40, 20, 20) + QRegion(140, 140, 20, 20));
    image = &layer.bring({300, 200}, 1.0, faces);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(image->pixel(50, 50), 0u);
    EXPECT_EQ(image->pixelColor(150, 150), QColor(Qt::white));
    EXPECT_TRUE(layer.ink().contains(QRect(128, 128, 32, 32)));
    EXPECT_FALSE(layer.ink().intersects(QRect(40, 40, 20, 20))) << "the old digit's tile is clear";

    // A resize draws the whole at the new size.
    image = &layer.bring({200, 200}, 2.0, faces);
    EXPECT_EQ(image->size(), QSize(400, 400));
    EXPECT_EQ(drawn, 3);
    EXPECT_FALSE(layer.ink().isEmpty());
}

TEST(FaceLayer, compositionLaysTheFacesOverTheBackdropWithinTheRegionOnly)
{
    FaceLayer layer;
    layer.bring({100, 100}, 1.0, [](QPainter &painter) {
        painter.fillRect(QRect(10, 10, 80, 80), QColor(255, 255, 255));
    });
    QImage screen(100, 100, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    // Two strips with a gap at x 50 to 59. The backdrop callback fills the full image, so black at
    // x 55 proves that composite() does the clipping.
    const QRegion region = QRegion(0, 0, 50, 100) + QRegion(60, 0, 10, 100);
    ASSERT_TRUE(layer.composite(painter, region, [](QPainter &onto) {
        onto.fillRect(QRect(0, 0, 100, 100), Qt::blue);
    }));
    painter.end();
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(Qt::blue)) << "the backdrop where no face is";
    EXPECT_EQ(screen.pixelColor(20, 20), QColor(Qt::white)) << "the faces over it";
    EXPECT_EQ(screen.pixelColor(65, 20), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(55, 20), QColor(Qt::black)) << "outside the region";
}
