#pragma once

#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/DialLayer.h"
#include "Faces/Clocks/OptionsClockLook.h"

#include <QRectF>

#include <array>

// The Bedside look of the Clock face: the weekday above a large time on the
// left, a thin rule, and the current month with today marked on the right.
class BedsideClockFace final : public OptionsClockLook
{
public:
    struct Texts
    {
        QString weekday;
        QString time;
        QString seconds; // empty while seconds are off

        friend bool operator==(const Texts &, const Texts &) = default;
    };

    struct Layout
    {
        qreal unit = 0;
        qreal margin = 0;
        // Weekday, time, seconds.
        std::array<ClockTextLine::Fit, 3> lines;
        std::array<QPointF, 3> baselines;
        QRectF rule;
        QRectF month; // the area the calendar is centred in
        qreal monthSide = 0;
        QRectF seconds;
    };

    explicit BedsideClockFace(const ClockOptions &options = {});

    ClockTimeline timeline(const Environment &env) const;
    Texts texts(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const Texts &texts) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date, then the time.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    std::array<ClockTextLine, 3> m_lines;
    // The month turns once a day.
    DialLayer m_month;
};
