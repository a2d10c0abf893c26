/*
 * Recolours single colours and whole images for the night palette by reducing each to a grey level
 * and scaling the theme's secondary colour by it. By day, and for a null image, the input comes
 * back unchanged.
 */
#include "Core/Look/NightDimmed.h"

#include "Core/Look/Theme.h"

#include <QColor>
#include <QImage>

namespace {

// Rec. 709 weights on the stored components, as a greyscale filter does.
double grey(double r, double g, double b)
{
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

} // namespace

QColor nightDimmed(const QColor &color, const Theme &theme)
{
    if (!theme.isNight)
        return color;
    // Colours may be held in another model such as HSV, so they are converted before their
    // components are read.
    const QColor rgb = color.toRgb();
    const double y = grey(rgb.redF(), rgb.greenF(), rgb.blueF());
    const RGB &tint = theme.secondary;
    return QColor::fromRgbF(float(y * tint.r), float(y * tint.g), float(y * tint.b), rgb.alphaF());
}

QImage nightDimmed(const QImage &image, const Theme &theme)
{
    if (!theme.isNight || image.isNull())
        return image;
    // Premultiplied components scale the same way, so alpha needs no undo.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const RGB &tint = theme.secondary;
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const double level = grey(qRed(pixel), qGreen(pixel), qBlue(pixel));
            // Opaque pure red has level 54.2, which the night secondary (0.72, 0.07, 0.05) turns
            // into 39, 4, 3. The weights add up to 1 and the tint stays below 1, so no component
            // exceeds alpha, as the premultiplied format requires.
            line[x] = qRgba(qRound(level * tint.r),
                            qRound(level * tint.g),
                            qRound(level * tint.b),
                            qAlpha(pixel));
        }
    }
    return result;
}
