#pragma once

#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/OptionsClockLook.h"

#include <QRectF>

#include <array>

// The Swiss Editorial look of the Clock face: set flush left like a poster,
// one huge hour and beside it the minutes, an accent square, the weekday in
// capitals, the day and month and, when on, the seconds.
class SwissClockFace final : public OptionsClockLook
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
        qreal base = 0;
        ClockTextLine::Fit hour;
        QPointF hourBaseline;
        // Minutes, weekday, date, seconds.
        std::array<ClockTextLine::Fit, 4> side;
        std::array<QPointF, 4> sideBaselines;
        QRectF square;
        QRectF seconds;
    };

    explicit SwissClockFace(const ClockOptions &options = {});

    static qreal base(const QSizeF &size, qreal typeScale);
    ClockTimeline timeline(const Environment &env) const;
    Texts texts(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const Texts &texts) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    ClockTextLine m_hour;
    std::array<ClockTextLine, 4> m_side;
};
