/*
 * Checks SoftBlur against a slow model of the same blur in doubles. Each case paints one block on
 * a transparent image, copies its alpha and red into plain arrays, runs the model on them, and
 * then blurs the image in place. The model must be fed first, because the blur overwrites its
 * input.
 */
#include "Faces/Kit/SoftBlur.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box passes each way in doubles, zeros past the edges: what the blur
// approximates with whole numbers.
std::vector<double> reference(const std::vector<double> &in, int w, int h, int radius)
{
    std::vector<double> a = in;
    // One box pass along the rows or the columns. It writes to a separate buffer, since averaging
    // in place would feed blurred values into later windows.
    auto pass = [&](bool rows) {
        std::vector<double> out(a.size(), 0);
        const int lines = rows ? h : w;
        const int length = rows ? w : h;
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < length; ++i) {
                double sum = 0;
                for (int k = i - radius; k <= i + radius; ++k) {
                    if (k >= 0 && k < length)
                        sum += rows ? a[size_t(l * w + k)] : a[size_t(k * w + l)];
                }
                (rows ? out[size_t(l * w + i)] : out[size_t(i * w + l)]) = sum / (2 * radius + 1);
            }
        }
        a = out;
    };
    for (int p = 0; p < 3; ++p) {
        pass(true);
        pass(false);
    }
    return a;
}

} // namespace

TEST(SoftBlur, followsThreeBoxPassesAndStaysPremultiplied)
{
    struct Case
    {
        const char *name;
        QSize size;
        QRect block;
        QColor colour;
        double radius;
    };
    const QList<Case> cases{
        {"a block in the middle", {40, 30}, {15, 10, 10, 8}, QColor(255, 200, 100, 255), 5},
        {"see-through, against the edge", {33, 21}, {0, 0, 6, 21}, QColor(60, 120, 250, 120), 8.5},
        {"a radius wider than the image", {12, 9}, {4, 3, 3, 3}, QColor(255, 255, 255, 255), 30},
        {"a window too wide for 16-bit sums", {320, 12}, {150, 4, 20, 4}, QColor(255, 255, 255), 260},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.fillRect(c.block, c.colour);
        }
        // The box radius must match the one the blur derives: 5 / 1.7 rounds to 3, 8.5 gives 5, 30
        // gives 18. For 260 it is 153, a window of 307 pixels, and 307 * 255 = 78285 no longer
        // fits in 16 bits.
        const int radius = std::max(1, int(std::lround(c.radius / 1.7)));
        std::vector<double> alpha;
        std::vector<double> red;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                alpha.push_back(qAlpha(image.pixel(x, y)));
                // Red is taken as stored, already multiplied by alpha, because that is the value
                // being blurred.
                red.push_back(qRed(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]));
            }
        }
        const std::vector<double> expectedAlpha = reference(alpha,
                                                            c.size.width(),
                                                            c.size.height(),
                                                            radius);
        const std::vector<double> expectedRed = reference(red,
                                                          c.size.width(),
                                                          c.size.height(),
                                                          radius);
        // The coverage alone, blurred apart, follows the same passes.
        QImage coverage = image.convertToFormat(QImage::Format_Alpha8);
        SoftBlur::apply(image, c.radius);
        SoftBlur::applyAlpha(coverage, c.radius);
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const size_t i = size_t(y * image.width() + x);
                // Three levels of slack cover the rounding of whole-number passes.
                ASSERT_NEAR(qAlpha(row[x]), expectedAlpha[i], 3) << x << "," << y;
                ASSERT_NEAR(qRed(row[x]), expectedRed[i], 3) << x << "," << y;
                // A premultiplied colour may not exceed its alpha. Rounding the channels
                // differently could break that even with both inside the tolerance.
                ASSERT_LE(qRed(row[x]), qAlpha(row[x])) << x << "," << y;
                ASSERT_EQ(coverage.constScanLine(y)[x], qAlpha(row[x])) << x << "," << y;
            }
        }
    }
}
