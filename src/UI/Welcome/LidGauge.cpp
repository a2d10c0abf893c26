/*
 * Draws a half-circle gauge whose hand eases from an earlier angle to a new one. A gauge is fixed
 * once constructed; after that its picture depends on the environment's moment and theme and on
 * the bounds. paint() derives the hinge and the radius from the size, turns angles into points
 * through at() and takes the hand's angle from shownAngle(). nextRedraw() asks for frames over the
 * same span in which shownAngle() is still moving.
 */
#include "UI/Welcome/LidGauge.h"

#include "Core/Look/BrandColors.h"
#include "Faces/Kit/Environment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QString whole(double value)
{
    // Checked before the cast, because converting NaN or a value beyond qint64 to an integer is
    // undefined. 129.9 gives "129".
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        return QStringLiteral("?");
    return QString::number(qint64(std::trunc(value)));
}

QColor faded(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace

// An earlier angle is kept only if it is finite and there is a new angle to ease to, so a set
// m_from means that both ends of the movement exist.
LidGauge::LidGauge(std::optional<double> angle,
                   double threshold,
                   std::optional<double> from,
                   const QDateTime &since)
    : m_angle(angle)
    , m_threshold(threshold)
    , m_from(angle && from && std::isfinite(*from) ? from : std::nullopt)
    , m_since(since)
{}

std::optional<double> LidGauge::shownAngle(const QDateTime &at) const
{
    if (!m_angle || !m_from || !m_since.isValid() || !at.isValid())
        return m_angle;
    // A moment before m_since counts as the start and one past EaseSeconds as the end, so the hand
    // never leaves the span between the two angles.
    const double t = std::clamp(m_since.msecsTo(at) / 1000.0 / EaseSeconds, 0.0, 1.0);
    // Fast at first, then slower: after 0.1 s t is 0.5 and eased is 0.75, so a move from 100° to
    // 140° already stands at 130°.
    const double eased = 1 - (1 - t) * (1 - t);
    return *m_from + (*m_angle - *m_from) * eased;
}

Redraw LidGauge::nextRedraw(const Environment &env) const
{
    const QDateTime now = env.moment();
    const bool easing = m_from && m_since.isValid() && now.isValid()
                        && m_since.msecsTo(now) < qint64(EaseSeconds * 1000);
    return easing ? Redraw::NextFrame : Redraw::Never;
}

QPointF LidGauge::hinge(const QSizeF &size)
{
    return {0.5 * size.width(), 0.62 * size.height()};
}

double LidGauge::radius(const QSizeF &size)
{
    return std::min(0.5 * size.height(), 0.34 * size.width());
}

QPointF LidGauge::at(const QPointF &hinge, double degrees, double distance)
{
    const double a = degrees * std::numbers::pi / 180;
    // Both terms are subtracted because 0° points left and y grows downwards: 90° at distance 130
    // from (208, 161.2) lands on (208, 31.2).
    return {hinge.x() - distance * std::cos(a), hinge.y() - distance * std::sin(a)};
}

bool LidGauge::isPast() const
{
    // Meeting the threshold exactly counts as past. This tests the target angle, not the eased
    // one, so the hand changes colour before it arrives.
    return m_threshold <= m_angle.value_or(0);
}

void LidGauge::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(bounds, env.theme.background.toColor());
    painter.translate(bounds.topLeft());
    const QSizeF size = bounds.size();
    const QPointF h = hinge(size);
    const double r = radius(size);
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    const bool past = isPast();
    const std::optional<double> angle = shownAngle(env.moment());
    // A threshold that is not finite would spoil every point computed from it, so the drawing uses
    // 180 instead.
    const double threshold = std::isfinite(m_threshold) ? m_threshold : 180;

    const auto line = [&](QPointF from, QPointF to, const QColor &colour, double width) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(from, to);
    };
    const auto arc = [&](double from, const QColor &colour, double width) {
        QPainterPath path(at(h, from, r));
        // Straight pieces from one whole degree to the next: from 129.5 the path runs through 130,
        // 131 and on to 180.
        for (double a = std::ceil(from); a <= 180; a += 1)
            path.lineTo(at(h, a, r));
        path.lineTo(at(h, 180, r));
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };

    arc(0, faded(secondary, 0.35), 0.03 * r);
    arc(std::clamp(threshold, 0.0, 180.0), faded(Brand::yellow(), past ? 1 : 0.6), 0.06 * r);
    for (int a = 0; a <= 180; a += 30)
        line(at(h, a, 1.06 * r), at(h, a, 1.13 * r), faded(secondary, 0.6), 0.03 * r);
    line(at(h, threshold, 0.88 * r), at(h, threshold, 1.16 * r), Brand::yellow(), 0.035 * r);
    line(h, QPointF(h.x() - 0.9 * r, h.y()), secondary, 0.08 * r);
    if (angle)
        line(h,
             at(h, std::clamp(*angle, 0.0, 180.0), 0.9 * r),
             past ? Brand::yellow() : primary,
             0.065 * r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary);
    painter.drawEllipse(h, 0.06 * r, 0.06 * r);

    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(std::max(1, int(std::lround(0.12 * r))));
    painter.setFont(font);
    painter.setPen(Brand::yellow());
    const QPointF label = at(h, threshold, 1.3 * r);
    painter.drawText(QRectF(label - QPointF(r, r), QSizeF(2 * r, 2 * r)),
                     Qt::AlignCenter,
                     whole(threshold) + QStringLiteral("°"));

    const QPointF reading(h.x(), h.y() + (size.height() - h.y()) / 2);
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(std::max(1, int(std::lround(0.3 * r))));
    painter.setFont(font);
    painter.setPen(primary);
    const double big = 0.3 * r * 1.2;
    const double small = 0.1 * r * 1.2;
    // Centres both lines of text and their gap on the reading point. With r = 130 they take 46.8 +
    // 3.9 + 15.6 = 66.3.
    const double top = reading.y() - (big + 0.03 * r + small) / 2;
    painter.drawText(QRectF(0, top, size.width(), big),
                     Qt::AlignCenter,
                     angle ? whole(*angle) + QStringLiteral("°") : QStringLiteral("—"));
    font.setWeight(QFont::Medium);
    font.setPixelSize(std::max(1, int(std::lround(0.1 * r))));
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(QRectF(0, top + big + 0.03 * r, size.width(), small),
                     Qt::AlignCenter,
                     QObject::tr("Tilt the lid back past %1°").arg(whole(threshold)));
    painter.restore();
}
