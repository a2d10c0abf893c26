#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Core/Sky/WorldMap.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/DialLayer.h"

#include <QRectF>

#include <array>

// The World Map look of the World Clocks face: the local time and city over
// the world's land in dots, lit where the sun is up, with a glowing marker
// where it stands overhead.
class WorldMapFace final : public ClockLook
{
public:
    struct Layout
    {
        qreal unit = 0;
        qreal margin = 0;
        // Time, city.
        std::array<ClockTextLine::Fit, 2> lines;
        std::array<QPointF, 2> baselines;
        QRectF map;
    };

    // Where the grid sits in a map canvas: its cell side and its top-left.
    struct Grid
    {
        qreal cell = 0;
        QPointF origin;
    };

    explicit WorldMapFace(const ClockOptions &options = {});

    bool readSettings(const Defaults &defaults) override;
    bool setOptions(const ClockOptions &options);

    // The last part of a zone id, underscores read as spaces.
    static QString city(const QString &zoneId);
    static Grid grid(const QRectF &map);
    static QPointF marker(const Grid &grid, const WorldMap::Point &subsolar);
    Layout layout(const QRectF &bounds,
                  qreal typeScale,
                  const QString &time,
                  const QString &city) const;
    QString time(const Environment &env) const;
    static QString zoneId(const Environment &env);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The shortened time, then the city: "6:03 AM, Berlin".
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    ClockOptions m_options;
    std::array<ClockTextLine, 2> m_lines;
    DialLayer m_map;
};
