#pragma once

#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/OptionsClockLook.h"

#include <QRectF>

#include <array>

// The Stacked look of the Clock face: the hour above the minutes in large
// bold digits, the minutes in the accent colour, and beside them the
// weekday, the month and day and, when on, the seconds.
class StackedClockFace final : public OptionsClockLook
{
public:
    struct Texts
    {
        QString hour;
        QString minute;
        QString weekday;
        QString date;
        QString seconds; // empty while seconds are off

        friend bool operator==(const Texts &, const Texts &) = default;
    };

    struct Layout
    {
        qreal unit = 0;
        // Hour, minute, weekday, date, seconds.
        std::array<ClockTextLine::Fit, 5> lines;
        std::array<QPointF, 5> baselines;
        QRectF seconds;
    };

    explicit StackedClockFace(const ClockOptions &options = {});

    static qreal unit(const QSizeF &size, qreal typeScale);
    ClockTimeline timeline(const Environment &env) const;
    Texts texts(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const Texts &texts) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date, then the time.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    std::array<ClockTextLine, 5> m_lines;
};
