#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Core/Sky/Sun.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

#include <QRectF>

#include <array>
#include <optional>

struct SolarPosition;

// The Solar Horizon look of the Clock face: the curve of the earth under a
// blue rim, the sun by day or the phased moon by night on an arc over it at
// the weather place, and the time with the date and the next sunrise or
// sunset in the middle.
class SolarClockFace final : public ClockLook
{
public:
    struct Geometry
    {
        qreal disc = 0;    // D
        qreal horizon = 0; // y of the horizon line
        QPointF body;      // centre of the sun or moon
        qreal earth = 0;   // E
        QPointF earthCentre;
    };

    explicit SolarClockFace(const ClockOptions &options = {});

    bool readSettings(const Defaults &defaults) override;
    bool setOptions(const ClockOptions &options);
    // An empty name means no place.
    bool setPlace(const QString &name, double latitude, double longitude);

    static Geometry geometry(const QSizeF &size, double progress);
    std::optional<Sun::Place> place() const;
    SolarPosition sun(const QDateTime &moment) const;
    QString timeText(const QDateTime &moment) const;
    QString caption(const QDateTime &moment) const;
    // Whether the moon is drawn turned over, as seen from the south.
    bool moonTurned() const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The time as shown, then the caption line.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool coversBackdrop() const override { return false; }

private:
    void drawSky(QPainter &painter, const QSizeF &size, const Environment &env) const;

    ClockOptions m_options;
    QString m_place;
    double m_latitude = 0;
    double m_longitude = 0;
    std::array<ClockTextLine, 2> m_lines;
    DialLayer m_sky;
};
