#include "Faces/Lyrics/LyricBackdrop.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The mean lightness of a row.
double rowLightness(const QImage &image, int y)
{
    double sum = 0;
    for (int x = 0; x < image.width(); ++x)
        sum += QColor(image.pixel(x, y)).lightness();
    return sum / image.width();
}

} // namespace

// The night wash tints each pixel of the half-size picture once: every row
// alike, none beyond the picture.
TEST(LyricBackdrop, theNightWashIsSmoothFromRowToRow)
{
    LyricBackdrop::Recipe recipe;
    recipe.dark = true;
    recipe.theme = Theme::night();
    recipe.size = QSizeF(640, 360);
    const QImage picture = LyricBackdrop::paint(recipe);
    ASSERT_EQ(picture.size(), QSize(320, 180));
    for (int y = 1; y < picture.height(); ++y) {
        SCOPED_TRACE(y);
        ASSERT_LT(std::abs(rowLightness(picture, y) - rowLightness(picture, y - 1)), 2.0);
    }
    // Red throughout, as the night ink is.
    const QColor middle = picture.pixelColor(160, 90);
    EXPECT_GT(middle.red(), middle.green());
}
