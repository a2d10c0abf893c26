#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>

#include <optional>

// The lid demo's gauge: a half circle from the laptop's base (0°) over the
// top (90°) to the right (180°), the zone past the threshold in yellow and
// the lid as a hand at the angle the sensor reads.
class LidGauge final : public PainterItem
{
public:
    // A change of the reading eases out over this long.
    static constexpr double EaseSeconds = 0.2;

    // From the angle shown before, when there was one, the hand and the
    // reading ease to the new angle from the moment since.
    LidGauge(std::optional<double> angle,
             double threshold,
             std::optional<double> from = {},
             const QDateTime &since = {});

    // The hinge and the radius for a size.
    static QPointF hinge(const QSizeF &size);
    static double radius(const QSizeF &size);
    // A point at an angle and a distance from the hinge.
    static QPointF at(const QPointF &hinge, double degrees, double distance);
    // No reading counts as 0°.
    bool isPast() const;
    // The angle the hand and the reading show at a moment.
    std::optional<double> shownAngle(const QDateTime &at) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    std::optional<double> m_angle;
    double m_threshold;
    std::optional<double> m_from;
    QDateTime m_since;
};
