/*
 * Measures and compares images pixel by pixel, so that tests can check where something was drawn,
 * in which colour, and how far two pictures differ. The functions share no state. The two that
 * look for a given colour convert to ARGB32 first, while largestDifference reads raw scan lines
 * and so depends on the format it is handed.
 */
#include "Support/Render.h"

#include <QBuffer>

#include <cstdlib>

QRect inkBounds(const QImage &image, const QColor &background)
{
    // Unpremultiplied, to match background.rgba(). The comparison is exact, alpha included, so a
    // pixel one step off counts as ink.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb plain = background.rgba();
    // The bounds start inside out, so the first inked pixel sets all four, and right stays -1
    // without ink. Ink at x 3 to 5 on row 2 gives a rect 3 wide and 1 high.
    int left = pixels.width(), top = pixels.height(), right = -1, bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (line[x] == plain)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool containsColor(const QImage &image, const QColor &color, int tolerance)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb p = line[x];
            // The tolerance holds per channel: with 8, a red of 200 matches 192 to 208.
            // Translucent pixels never match.
            if (std::abs(qRed(p) - color.red()) <= tolerance
                && std::abs(qGreen(p) - color.green()) <= tolerance
                && std::abs(qBlue(p) - color.blue()) <= tolerance && qAlpha(p) == 255)
                return true;
        }
    }
    return false;
}

QRect changedPixels(const QImage &a, const QImage &b)
{
    QRect changed;
    // The loops follow a's size, so b must be at least as large.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}

std::string rectText(const QRectF &rect)
{
    return QStringLiteral("(%1, %2 %3×%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Pixels are read as 32-bit values just as they are stored, so premultiplied images are
        // compared by their premultiplied channels.
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest,
                                std::abs(qRed(ra[x]) - qRed(rb[x])),
                                std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                std::abs(qBlue(ra[x]) - qBlue(rb[x])),
                                std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
        }
    }
    return largest;
}

QByteArray pngOf(const QColor &color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
