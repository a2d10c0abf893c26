#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

// The lid demo's gauge: a half circle from the laptop's base (0°) over the
// top (90°) to the right (180°), the zone past the threshold in yellow and
// the lid as a hand at the angle the sensor reads.
class LidGauge final : public PainterItem
{
public:
    LidGauge(std::optional<double> angle, double threshold);

    // The hinge and the radius for a size.
    static QPointF hinge(const QSizeF &size);
    static double radius(const QSizeF &size);
    // A point at an angle and a distance from the hinge.
    static QPointF at(const QPointF &hinge, double degrees, double distance);
    // No reading counts as 0°.
    bool isPast() const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    std::optional<double> m_angle;
    double m_threshold;
};
