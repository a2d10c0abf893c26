#pragma once

#include "Faces/Boards/Kit/Sparkline.h"
#include "Faces/Boards/Kit/WidgetLayout.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
struct Environment;

// A whole metric widget: header, a formatted value with an optional detail,
// and a meter, ring or sparkline arranged by the widget's shape.
struct MetricCard
{
    enum class Shape {
        TallHistory, // value, sparkline filling the middle, meter
        TallPlain,   // one big value
        TallRing,    // value inside a large ring
        WideRing,    // value at the bottom left, percent ring on the right
        WideChart,   // value and meter on the left, sparkline on the right
        Small,       // value and meter at the bottom
    };

    QString symbol;
    QString title;
    QString value;
    std::optional<QString> detail;
    // 0 to 1; drives the meter and the rings.
    std::optional<double> fraction;
    // Oldest first.
    QList<double> history;
    std::optional<Sparkline::Range> range;
    // The accent when none.
    std::optional<QColor> tint;

    static Shape shape(const WidgetLayout &layout, qsizetype historyCount, bool hasFraction);
    // The whole percent of a fraction, rounded half away from zero ("43%");
    // a dash for a fraction that is not a number or too large to count.
    static QString percentText(double fraction);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const;
};
