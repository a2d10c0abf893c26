#include "Faces/NowPlaying/RecordArt.h"

#include "Core/Look/NightDimmed.h"
#include "Faces/Kit/Environment.h"
#include "Faces/NowPlaying/NowPlayingFace.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QColor white(qreal alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QColor dimmed(const QColor &color, const Environment &env)
{
    return env.theme.isNight ? nightDimmed(color, env.theme) : color;
}

// A clockwise angular gradient starting at `start` degrees (0 = 3 o'clock);
// Qt's conical gradient runs the other way, so the stops are mirrored.
QConicalGradient angular(const QPointF &centre, qreal start, const QList<QColor> &stops)
{
    QConicalGradient gradient(centre, -start);
    const int n = int(stops.size());
    for (int i = 0; i < n; ++i)
        gradient.setColorAt(1.0 - qreal(i) / (n - 1), stops[i]);
    return gradient;
}

QList<QColor> greys(std::initializer_list<qreal> levels)
{
    QList<QColor> colors;
    for (qreal level : levels)
        colors << QColor::fromRgbF(float(level), float(level), float(level));
    return colors;
}

QList<QColor> rainbow(int rounds)
{
    const QList<QColor> once{QColor(255, 59, 48),
                             QColor(255, 149, 0),
                             QColor(255, 204, 0),
                             QColor(52, 199, 89),
                             QColor(50, 173, 230),
                             QColor(0, 122, 255),
                             QColor(175, 82, 222),
                             QColor(255, 45, 85)};
    QList<QColor> colors;
    for (int r = 0; r < rounds; ++r)
        colors << once;
    colors << once.first();
    return colors;
}

void softShadow(QPainter &painter, const QRectF &circle, qreal radius, qreal down, qreal alpha)
{
    QRadialGradient shadow(circle.center() + QPointF(0, down), circle.width() / 2 + radius);
    const qreal inner = (circle.width() / 2 - radius) / (circle.width() / 2 + radius);
    shadow.setColorAt(std::max(0.0, inner), QColor::fromRgbF(0, 0, 0, float(alpha)));
    shadow.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    const qreal r = circle.width() / 2 + radius;
    painter.drawEllipse(circle.center() + QPointF(0, down), r, r);
}

} // namespace

namespace RecordArt {

QList<qreal> grooveRadii()
{
    QList<qreal> radii;
    const qreal step = 0.018;
    for (int k = 0;; ++k) {
        const qreal rr = 0.4 + k * step;
        if (rr >= 0.97)
            break;
        radii << rr;
    }
    return radii;
}

QList<qreal> discRingRadii()
{
    QList<qreal> radii;
    const qreal step = 0.012;
    const qreal first = 46.0 / 120.0;
    for (int k = 0;; ++k) {
        const qreal rr = first + k * step;
        if (rr >= 0.985)
            break;
        radii << rr;
    }
    return radii;
}

void drawVinyl(QPainter &painter,
               const QRectF &frame,
               const NowPlayingInfo &info,
               qreal recordAngle,
               qreal armAngle,
               const Environment &env)
{
    const qreal side = frame.height();
    if (side <= 0)
        return;
    const QRectF record(frame.center().x() - side / 2, frame.top(), side, side);
    const QPointF c = record.center();
    const qreal r = side / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    softShadow(painter, record, 0.04 * side, 0.02 * side, 0.4);

    painter.save();
    painter.translate(c);
    painter.rotate(recordAngle);
    painter.translate(-c);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dimmed(QColor::fromRgbF(0.0549f, 0.0549f, 0.0627f), env));
    painter.drawEllipse(record);
    painter.setBrush(Qt::NoBrush);
    for (qreal share : grooveRadii()) {
        const qreal rr = share * r;
        const bool bright = std::fmod(share, 0.09) < 0.02;
        painter.setPen(QPen(white(bright ? 0.07 : 0.03), 0.6));
        painter.drawEllipse(c, rr, rr);
    }
    const qreal label = 0.36 * side;
    NowPlayingFace::drawArtwork(painter,
                                QRectF(c.x() - label / 2, c.y() - label / 2, label, label),
                                info.artwork,
                                true,
                                env);
    painter.setPen(Qt::NoPen);
    painter.setBrush(env.theme.background.toColor());
    painter.drawEllipse(c, 0.0125 * side, 0.0125 * side);
    painter.restore();

    // The sheen stays still while the record turns under it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        angular(c, 0, {white(0), white(0.1), white(0), white(0), white(0.07), white(0)}));
    painter.drawEllipse(record);

    // The arm hangs from its pivot at the record's right edge.
    const QColor arm = env.theme.isNight ? env.theme.secondary.toColor()
                                         : QColor::fromRgbF(0.82f, 0.82f, 0.82f);
    const QPointF pivot(frame.left() + 1.05 * side, frame.top() + 0.14 * side);
    painter.translate(pivot);
    painter.rotate(armAngle);
    for (const QPointF offset : {QPointF(0.01 * side, 0.016 * side), QPointF()}) {
        const bool shadow = !offset.isNull();
        QColor tone = shadow ? QColor::fromRgbF(0, 0, 0, 0.4f) : arm;
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(offset.x() - 0.011 * side,
                                       offset.y() - 0.1 * side,
                                       0.022 * side,
                                       0.72 * side),
                                0.011 * side,
                                0.011 * side);
        painter.drawEllipse(offset + QPointF(0, -0.1 * side + 0.045 * side - 0.03 * side),
                            0.045 * side,
                            0.045 * side);
        if (!shadow)
            tone.setAlphaF(0.9f);
        painter.setBrush(tone);
        painter.drawRoundedRect(QRectF(offset.x() - 0.0225 * side,
                                       offset.y() + 0.6 * side - 0.04 * side,
                                       0.045 * side,
                                       0.08 * side),
                                0.01 * side,
                                0.01 * side);
    }
    painter.restore();
}

void drawDisc(QPainter &painter,
              const QRectF &square,
              const std::optional<QByteArray> &art,
              qreal angle,
              const Environment &env)
{
    const qreal side = square.width();
    if (side <= 0)
        return;
    const QPointF c = square.center();
    const qreal r = side / 2;
    const qreal hub = 33.0 / 240.0 * side;
    const qreal hole = 15.0 / 240.0 * side;
    const qreal band = 46.0 / 240.0 * side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    softShadow(painter, square, 0.04 * side, 0.02 * side, 0.35);

    // Everything but the hole; the hub shows through at 70 %.
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QPainterPath holePath;
    holePath.addEllipse(c, hole, hole);
    painter.setClipPath(disc.subtracted(holePath), Qt::IntersectClip);

    painter.save();
    painter.translate(c);
    painter.rotate(angle);
    painter.translate(-c);
    NowPlayingFace::drawArtwork(painter, square, art, true, env);
    painter.restore();
    QPainterPath hubPath;
    hubPath.addEllipse(c, hub, hub);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dimmed(QColor(150, 150, 155), env));
    painter.drawPath(hubPath);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.035), 0.5));
    for (qreal share : discRingRadii())
        painter.drawEllipse(c, share * r, share * r);

    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.22);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.setBrush(angular(c, -20, rainbow(2)));
    painter.drawEllipse(c, r, r);
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setBrush(
        angular(c,
                -60,
                {white(0), white(0.4), white(0), white(0), white(0), white(0.3), white(0), white(0)}));
    painter.drawEllipse(c, r, r);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const qreal bandWidth = band - hub;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(angular(c, 35, greys({0.92, 0.55, 0.85, 0.45, 0.92}))), bandWidth));
    painter.drawEllipse(c, band - bandWidth / 2, band - bandWidth / 2);
    painter.setOpacity(0.3);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.setPen(QPen(QBrush(angular(c, 100, rainbow(1))), bandWidth));
    painter.drawEllipse(c, band - bandWidth / 2, band - bandWidth / 2);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.setBrush(white(0.22));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(c, hub, hub);
    painter.setBrush(Qt::NoBrush);
    const qreal inner = std::max(1.0, 0.004 * side);
    painter.setPen(QPen(white(0.45), inner));
    painter.drawEllipse(c, 0.72 * hub - inner / 2, 0.72 * hub - inner / 2);
    const qreal edge = std::max(1.0, 0.003 * side);
    painter.setPen(QPen(white(0.6), edge));
    painter.drawEllipse(c, hub - edge / 2, hub - edge / 2);
    painter.setOpacity(0.8);
    painter.setPen(
        QPen(QBrush(angular(c, 35, greys({0.92, 0.55, 0.85, 0.45, 0.92}))), 0.012 * side));
    painter.drawEllipse(c, r - 0.006 * side, r - 0.006 * side);
    painter.restore();
}

} // namespace RecordArt
