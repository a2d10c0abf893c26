#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Widgets/Time/TimeWidget.h"

// One small dial for each world-clock city with its name and time below,
// in the grid of columns that gives the largest dials.
class CityDialsWidget final : public TimeWidget
{
public:
    explicit CityDialsWidget(std::optional<QDateTime> now = std::nullopt)
        : TimeWidget(std::move(now))
    {}

    bool readSettings(const Defaults &defaults) override;
    void setSaved(const QString &saved) { m_saved = saved; }

    struct Grid
    {
        int shown = 0;
        int columns = 1;
        int rows = 1;
        qreal side = 0;

        friend bool operator==(const Grid &, const Grid &) = default;
    };
    // The grid for a number of cities in a layout.
    static Grid grid(int cities, const CardSize &size);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    ClockOptions m_options;
    QString m_saved;
};
