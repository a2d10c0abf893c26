#pragma once

#include "Faces/Widgets/Time/TimeWidget.h"

// How much of the year has passed: a ring in a small widget, else a header
// over one dot for every day of the year.
class YearProgressWidget final : public TimeWidget
{
public:
    using TimeWidget::TimeWidget;

    struct Figures
    {
        double progress = 0;
        int days = 365;
        int today = 1; // from 1 for 1 January
        QString percent;
        int left = 0;

        friend bool operator==(const Figures &, const Figures &) = default;
    };
    static Figures figures(const QDateTime &date);

    // Where the day dots go in a canvas: columns by the canvas's shape.
    struct DotGrid
    {
        int columns = 1;
        int rows = 0;
        qreal cell = 0;
        QPointF origin;
    };
    static DotGrid dotGrid(int days, const QSizeF &canvas);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
};
