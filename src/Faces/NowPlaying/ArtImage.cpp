/*
 * Decodes artwork bytes at about the size needed and derives four colours from them. decoded()
 * keeps the latest picture in one place shared by all its callers, and decodes again only for
 * other bytes or a notably larger side. The palette calls decode() directly, so its small picture
 * never displaces the one kept.
 */
#include "Faces/NowPlaying/ArtImage.h"

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ArtImage {

std::optional<QImage> decode(const QByteArray &data, int side)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes; the reader fails rather than allocate a larger image.
    reader.setAllocationLimit(256);
    const QSize size = reader.size();
    // The size is asked for before the pixels are read, so an oversized picture is turned away
    // early. A format that does not tell its size passes here and is held by the allocation limit
    // alone.
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        return std::nullopt;
    // The shorter side comes down to `side` and the longer keeps the proportion: 1000 × 500 at 64
    // becomes 128 × 64. Smaller pictures are never enlarged, and a side of 0 means full size.
    if (side > 0 && size.isValid() && std::min(size.width(), size.height()) > side)
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> decoded(const std::optional<QByteArray> &data, int side)
{
    struct Kept
    {
        QByteArray data;
        int side = 0;
        QImage image;
    };
    static std::optional<Kept> last;
    if (!data)
        return std::nullopt;
    // A picture already smaller than asked for is as large as it gets.
    if (last && sameArtwork(last->data, data)
        && (side <= last->side
            || std::min(last->image.width(), last->image.height()) < last->side)) {
        last->data = *data;
        return last->image;
    }
    // Asked a little larger, as a page grows: decoded again only by steps.
    constexpr int Step = 64;
    // Rounded up to a multiple of 64: 65 becomes 128, while 64 stays, and 0 counts as 1 and gives
    // 64.
    const int stepped = (std::max(side, 1) + Step - 1) / Step * Step;
    std::optional<QImage> image = decode(*data, stepped);
    // A failed decode leaves the kept picture in place.
    if (image)
        last = Kept{*data, stepped, *image};
    return image;
}

int sideOn(const QPainter &painter, qreal points)
{
    const QTransform &transform = painter.deviceTransform();
    // The lengths of the transformed unit vectors, so a rotation does not alter the scale: at a
    // quarter turn m11 is 0 but m12 is 1.
    const qreal scale = std::max(std::hypot(transform.m11(), transform.m12()),
                                 std::hypot(transform.m21(), transform.m22()));
    return std::max(1, int(std::ceil(points * scale)));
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
        // Caps the brightest channel at a half and keeps the ratios, and so the hue: (0.8, 0.4,
        // 0.2) becomes (0.5, 0.25, 0.125).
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
    // Four colours need only a small picture.
    constexpr int PaletteSide = 64;
    const std::optional<QImage> image = ArtImage::decode(*data, PaletteSide);
    if (!image)
        return std::nullopt;
    return fromImage(*image);
}

} // namespace ArtPalette
