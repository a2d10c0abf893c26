/*
 * Renders a capsule-shaped badge with a sky gradient and a sun, horizon or moon symbol drawn from
 * plain shapes. paint() asks image() for the badge at the device's pixel ratio, and image() draws
 * it once per key and then serves it from a cache shared by all pills. The symbol functions work
 * in fractions of a square box, so they scale with the badge.
 */
#include "Faces/Clocks/SkyPill.h"

#include "Core/Look/NightDimmed.h"
#include "Core/Look/Theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The colours a symbol keeps in its own rendering; the rest of it is white.
const QColor s_sunYellow = QColor::fromRgbF(1.0f, 0.8f, 0.0f);

// Rays sit 45 degrees apart, counted anticlockwise from the right; the sine is negated because y
// grows downwards. Indices 0 to 7 make a full ring, and 0 to 4 the upper half from right over the
// top to left.
void drawRays(QPainter &painter,
              const QPointF &centre,
              qreal inner,
              qreal outer,
              qreal width,
              int from,
              int to)
{
    painter.setPen(QPen(s_sunYellow, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = from; i <= to; ++i) {
        const qreal theta = i * std::numbers::pi / 4;
        const QPointF dir(std::cos(theta), -std::sin(theta));
        painter.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

void drawSun(QPainter &painter, const QRectF &box)
{
    const qreal s = box.width();
    const QPointF c = box.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(s_sunYellow);
    painter.drawEllipse(c, 0.24 * s, 0.24 * s);
    drawRays(painter, c, 0.36 * s, 0.48 * s, 0.09 * s, 0, 7);
}

void drawSunOnHorizon(QPainter &painter, const QRectF &box)
{
    const qreal s = box.width();
    const QPointF c(box.center().x(), box.top() + 0.62 * s);
    QPainterPath half;
    half.moveTo(c + QPointF(-0.26 * s, 0));
    // Starts at the left end and sweeps clockwise over the top to the right, giving the upper half
    // of the disc.
    half.arcTo(QRectF(c.x() - 0.26 * s, c.y() - 0.26 * s, 0.52 * s, 0.52 * s), 180, -180);
    half.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(s_sunYellow);
    painter.drawPath(half);
    drawRays(painter, c, 0.36 * s, 0.48 * s, 0.09 * s, 0, 4);
    painter.setPen(QPen(Qt::white, 0.09 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(box.left() + 0.04 * s, c.y() + 0.1 * s),
                     QPointF(box.right() - 0.04 * s, c.y() + 0.1 * s));
}

void drawMoonAndStars(QPainter &painter, const QRectF &box)
{
    const qreal s = box.width();
    QPainterPath moon;
    const QPointF c(box.left() + 0.42 * s, box.top() + 0.56 * s);
    moon.addEllipse(c, 0.38 * s, 0.38 * s);
    QPainterPath bite;
    // The bite's centre lies up and to the right, and its circle reaches past the moon's edge
    // there, so subtracting it leaves an open crescent rather than a hole.
    bite.addEllipse(c + QPointF(0.2 * s, -0.18 * s), 0.32 * s, 0.32 * s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(moon.subtracted(bite));
    // Two four-pointed stars in the bitten corner.
    const auto star = [&](const QPointF &at, qreal r) {
        QPainterPath path;
        path.moveTo(at + QPointF(0, -r));
        // Using the star's centre as the control point bends each side inwards, which makes the
        // points sharp.
        path.quadTo(at, at + QPointF(r, 0));
        path.quadTo(at, at + QPointF(0, r));
        path.quadTo(at, at + QPointF(-r, 0));
        path.quadTo(at, at + QPointF(0, -r));
        painter.drawPath(path);
    };
    star(QPointF(box.left() + 0.8 * s, box.top() + 0.18 * s), 0.16 * s);
    star(QPointF(box.left() + 0.9 * s, box.top() + 0.5 * s), 0.1 * s);
}

// Whatever tells one cached badge from another. The tint is the theme's secondary colour at night
// and 0 by day, so day themes share a badge.
struct ImageKey
{
    int sky;
    int pixels;
    bool night;
    QRgb tint;

    friend bool operator==(const ImageKey &, const ImageKey &) = default;
};

// Covers the same fields as the comparison, so equal keys hash alike.
size_t qHash(const ImageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.sky, key.pixels, key.night, key.tint);
}

} // namespace

const char *SkyPill::symbol(Sky sky)
{
    switch (sky) {
    case Sky::Day:
        return "sun.max.fill";
    case Sky::Twilight:
        return "sun.horizon.fill";
    case Sky::Night:
        return "moon.stars.fill";
    }
    return "";
}

RGB SkyPill::topColor(Sky sky)
{
    switch (sky) {
    case Sky::Day:
        return {0.33, 0.62, 0.98};
    case Sky::Twilight:
        return {0.98, 0.55, 0.3};
    case Sky::Night:
        return {0.05, 0.08, 0.22};
    }
    return {};
}

RGB SkyPill::bottomColor(Sky sky)
{
    switch (sky) {
    case Sky::Day:
        return {0.6, 0.82, 1.0};
    case Sky::Twilight:
        return {0.5, 0.32, 0.62};
    case Sky::Night:
        return {0.16, 0.2, 0.42};
    }
    return {};
}

QImage SkyPill::image(const Theme &theme, qreal pixelRatio) const
{
    // At least one pixel, since an image without height could not be painted on. A size of 20 at
    // ratio 2 gives a badge 96 by 40 pixels.
    const int height = qMax(1, int(std::lround(size * pixelRatio)));
    const ImageKey key{int(sky),
                       height,
                       theme.isNight,
                       theme.isNight ? theme.secondary.toColor().rgba() : 0};
    // A few badges in a few sizes serve every face and widget.
    static QHash<ImageKey, QImage> s_cache;
    if (const auto found = s_cache.constFind(key); found != s_cache.cend())
        return *found;
    // Dropping everything is enough to bound the cache, as badges are cheap to redraw. Images
    // already handed out stay valid because QImage shares its data by reference count.
    if (s_cache.size() > 64)
        s_cache.clear();

    const int width = qMax(1, int(std::lround(2.4 * size * pixelRatio)));
    QImage badge(width, height, QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::transparent);
    {
        // The block ends this painter before the badge is read for dimming. The pixel ratio is set
        // only after that, so the drawing here is in device pixels.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule(0, 0, width, height);
        // The gradient runs from corner to corner, so the top colour is strongest at the left and
        // the bottom colour at the right.
        QLinearGradient fill(capsule.topLeft(), capsule.bottomRight());
        fill.setColorAt(0, topColor(sky).toColor());
        fill.setColorAt(1, bottomColor(sky).toColor());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, height / 2.0, height / 2.0);
        const qreal glyph = 0.62 * height;
        const QRectF box(capsule.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
        switch (sky) {
        case Sky::Day:
            drawSun(painter, box);
            break;
        case Sky::Twilight:
            drawSunOnHorizon(painter, box);
            break;
        case Sky::Night:
            drawMoonAndStars(painter, box);
            break;
        }
    }
    badge = nightDimmed(badge, theme);
    badge.setDevicePixelRatio(pixelRatio);
    s_cache.insert(key, badge);
    return badge;
}

void SkyPill::paint(QPainter &painter, const QPointF &topLeft, const Theme &theme) const
{
    if (size <= 0)
        return;
    // With no more than a translation the badge is drawn at its own pixel size. Any other
    // transform needs an explicit target rectangle and smooth scaling.
    const bool plain = painter.transform().type() <= QTransform::TxTranslate;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage badge = image(theme, ratio);
    if (plain) {
        painter.drawImage(topLeft, badge);
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(topLeft, extent()), badge);
        painter.restore();
    }
}
