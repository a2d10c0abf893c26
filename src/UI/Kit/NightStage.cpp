/*
 * Paints a night backdrop from back to front: the sky gradient, the stars, then a glow laid over
 * both. Nothing is kept between paints; the stars are worked out again from a fixed seed and the
 * size, so repaints at one size match exactly. The painting is static, so other code can use it
 * without creating the widget.
 */
#include "UI/Kit/NightStage.h"

#include "UI/Kit/BrandShapes.h"

#include <QPainter>

namespace {

// A 64-bit linear congruential generator; its output fixes the sky.
class StarSequence
{
public:
    explicit StarSequence(quint64 seed)
        : m_state(seed)
    {}

    // Advances first, then yields a value in [0, 1).
    double next()
    {
        // Unsigned overflow wraps modulo 2^64, and that wrap is the generator's modulus.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 31 bits, since the low bits of such a generator repeat soonest.
        // Dividing by 2^31 keeps the largest result, (2^31 - 1) / 2^31, below 1.
        return double(m_state >> 33) / double(1ULL << 31);
    }

private:
    quint64 m_state;
};

} // namespace

NightStage::NightStage(QWidget *parent)
    : QWidget(parent)
{}

QList<NightStage::Star> NightStage::stars(const QSizeF &size)
{
    // A new sequence per call restarts from the seed; a shared one would move the stars on each
    // repaint.
    StarSequence sequence(Seed);
    QList<Star> result;
    result.reserve(StarCount);
    for (int i = 0; i < StarCount; ++i) {
        // Four draws per star, in separate statements so that their order is fixed. Adding,
        // dropping or swapping a draw changes the sky.
        const double x = sequence.next() * size.width();
        // The factor 0.8 keeps the stars' top edges in the upper four fifths, above the horizon.
        const double y = sequence.next() * size.height() * 0.8;
        // Diameters run from 1 up to 3, and opacities below from 0.15 up to 0.6.
        const double diameter = 2 * (sequence.next() + 0.5);
        const double opacity = 0.15 + 0.45 * sequence.next();
        result.append({QRectF(x, y, diameter, diameter), opacity});
    }
    return result;
}

QColor NightStage::skyTop()
{
    return QColor::fromRgbF(0.02f, 0.05f, 0.16f);
}

void NightStage::paint(QPainter &painter, const QRectF &bounds)
{
    drawSky(painter, bounds);
    drawStars(painter, bounds);
    drawGlow(painter, bounds);
}

void NightStage::drawSky(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    QLinearGradient sky(bounds.topLeft(), bounds.bottomLeft());
    sky.setColorAt(0, skyTop());
    sky.setColorAt(1, Brand::navy());
    painter.fillRect(bounds, sky);
    painter.restore();
}

void NightStage::drawStars(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The stars are placed from (0, 0), so the origin moves to the bounds' corner first.
    painter.translate(bounds.topLeft());
    for (const Star &star : stars(bounds.size())) {
        painter.setOpacity(star.opacity);
        painter.drawEllipse(star.rect);
    }
    painter.restore();
}

void NightStage::drawGlow(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    const QPointF bottomMiddle(bounds.center().x(), bounds.bottom());
    // The radius is fixed and does not grow with the bounds; beyond it the gradient carries on
    // with its last, clear colour.
    QRadialGradient glow(bottomMiddle, GlowRadius);
    QColor warm = Brand::yellow();
    warm.setAlphaF(0.22f);
    glow.setColorAt(0, warm);
    // Fade to the same hue: a fade to transparent black would grey the glow's rim.
    QColor clear = warm;
    clear.setAlpha(0);
    glow.setColorAt(1, clear);
    painter.fillRect(bounds, glow);
    painter.restore();
}

void NightStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}
