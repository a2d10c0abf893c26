#include "Faces/NowPlaying/ArtImage.h"

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace ArtImage {

std::optional<QImage> decode(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(256);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> decoded(const std::optional<QByteArray> &data)
{
    static std::optional<std::pair<QByteArray, QImage>> last;
    if (!data)
        return std::nullopt;
    if (last && sameArtwork(last->first, data)) {
        last->first = *data;
        return last->second;
    }
    std::optional<QImage> image = decode(*data);
    if (image)
        last = std::pair{*data, *image};
    return image;
}

} // namespace ArtImage

namespace ArtPalette {

std::array<RGB, 4> fromImage(const QImage &image)
{
    QImage quarters(2, 2, QImage::Format_ARGB32_Premultiplied);
    quarters.fill(Qt::transparent);
    {
        QPainter painter(&quarters);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 2, 2),
                          image.scaled(2, 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    std::array<RGB, 4> colors;
    for (int i = 0; i < 4; ++i) {
        // Premultiplied values, so transparent parts darken the colour.
        const QRgb raw = reinterpret_cast<const QRgb *>(quarters.constScanLine(i / 2))[i % 2];
        double r = qRed(raw) / 255.0;
        double g = qGreen(raw) / 255.0;
        double b = qBlue(raw) / 255.0;
        const double m = std::max({r, g, b});
        if (m > 0.5) {
            r = r * 0.5 / m;
            g = g * 0.5 / m;
            b = b * 0.5 / m;
        }
        colors[i] = RGB{r, g, b};
    }
    return colors;
}

std::optional<std::array<RGB, 4>> colors(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const std::optional<QImage> image = ArtImage::decode(*data);
    if (!image)
        return std::nullopt;
    return fromImage(*image);
}

} // namespace ArtPalette
