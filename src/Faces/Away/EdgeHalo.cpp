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

const QImage &EdgeHalo::sprite(const QSizeF &size, const QColor &color) const
{
    if (!m_sprite.isNull() && m_spriteSize == size && m_spriteColor == color)
        return m_sprite;
    m_spriteSize = size;
    m_spriteColor = color;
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

    m_sprite = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_sprite.fill(color);
    QPainter p(&m_sprite);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
    return m_sprite;
}

void EdgeHalo::paint(QPainter &painter, const QRectF &frame, const QColor &color, qreal opacity) const
{
    if (frame.isEmpty() || opacity <= 0 || color.alpha() == 0)
        return;
    const QImage &glow = sprite(frame.size(), color);
    painter.save();
    painter.setOpacity(painter.opacity() * qMin<qreal>(1, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, glow);
    painter.restore();
}
