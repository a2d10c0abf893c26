#include "Faces/Away/EdgeHalo.h"

#include "Faces/Kit/Easing.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <vector>

namespace {

// The glow is soft: a quarter of the resolution loses nothing visible.
constexpr qreal Reduction = 0.25;
constexpr qreal BandShare = 0.045;
constexpr qreal BlurShare = 0.7;

// One box pass over a line of alpha values, edges repeating.
void boxLine(std::uint8_t *data, int count, int stride, int radius, std::vector<int> &line)
{
    line.resize(count);
    for (int i = 0; i < count; ++i)
        line[i] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += line[qBound(0, i, count - 1)];
    for (int i = 0; i < count; ++i) {
        data[i * stride] = std::uint8_t(sum / window);
        sum += line[qMin(count - 1, i + radius + 1)] - line[qMax(0, i - radius)];
    }
}

// Three box passes each way come close to a Gaussian of the same radius.
void blurAlpha(QImage &alpha, qreal radius)
{
    const int box = qMax(1, int(std::lround(radius / std::sqrt(3.0))));
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxLine(alpha.scanLine(y), alpha.width(), 1, box, line);
        for (int x = 0; x < alpha.width(); ++x)
            boxLine(alpha.bits() + x, alpha.height(), int(alpha.bytesPerLine()), box, line);
    }
}

} // namespace

qreal EdgeHalo::breathOpacity(std::chrono::milliseconds sinceShown, bool reduceMotion)
{
    if (reduceMotion)
        return 1.0;
    const double half = double(BreathHalf.count());
    const double t = std::fmod(std::max<double>(0, double(sinceShown.count())), 2 * half) / half;
    const double rising = t <= 1 ? t : 2 - t;
    return 0.5 + 0.5 * Easing::easeInOut(rising);
}

qreal EdgeHalo::band(const QSizeF &size)
{
    return BandShare * qMin(size.width(), size.height());
}

qreal EdgeHalo::reach(const QSizeF &size)
{
    // Three box passes spread the band by about three blur radii.
    const qreal b = band(size);
    return qMin(qMin(size.width(), size.height()) / 2, b + 3 * BlurShare * b + 2);
}

const QImage &EdgeHalo::sprite(const QSizeF &size, qreal pixelRatio, const QColor &color) const
{
    if (!m_sprite.isNull() && m_spriteSize == size && m_spriteColor == color
        && m_spriteRatio == pixelRatio)
        return m_sprite;
    m_spriteSize = size;
    m_spriteColor = color;
    m_spriteRatio = pixelRatio;
    const QSize pixels(qMax(1, int(std::ceil(size.width() * Reduction))),
                       qMax(1, int(std::ceil(size.height() * Reduction))));
    const qreal b = band(size) * Reduction;

    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        // A stroke 2b wide centred on the edge leaves a band b wide inside.
        QPen pen(Qt::black, 2 * b, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    blurAlpha(alpha, BlurShare * b);

    QImage small(pixels, QImage::Format_ARGB32_Premultiplied);
    small.fill(color);
    {
        QPainter p(&small);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    // Scaled up once here, so a frame only copies the edges.
    m_sprite = small.scaled((size * pixelRatio).toSize(),
                            Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
    m_sprite.setDevicePixelRatio(pixelRatio);
    return m_sprite;
}

void EdgeHalo::paint(QPainter &painter, const QRectF &frame, const QColor &color, qreal opacity) const
{
    if (frame.isEmpty() || opacity <= 0 || color.alpha() == 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage &glow = sprite(frame.size(), ratio, color);
    // Whole pixels, so the strips meet without a seam.
    const qreal r = std::ceil(reach(frame.size()));
    const qreal w = frame.width();
    const qreal h = frame.height();
    // Four strips along the edges; the middle is clear.
    const QRectF strips[] = {{0, 0, w, r},
                             {0, h - r, w, r},
                             {0, r, r, h - 2 * r},
                             {w - r, r, r, h - 2 * r}};
    painter.save();
    painter.setOpacity(painter.opacity() * qMin<qreal>(1, opacity));
    for (const QRectF &strip : strips) {
        if (strip.isEmpty())
            continue;
        const QRectF source(strip.topLeft() * ratio, strip.size() * ratio);
        painter.drawImage(strip.translated(frame.topLeft()), glow, source);
    }
    painter.restore();
}
