#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Clocks/ClockLook.h"

#include <QRectF>

#include <array>

// The Big Date look of the Calendar face: today's day number very large in
// the accent colour at the right, the weekday and the month and year at the
// top left.
class BigDateFace final : public ClockLook
{
public:
    struct Texts
    {
        QString day;
        QString weekday;
        QString month;

        friend bool operator==(const Texts &, const Texts &) = default;
    };

    struct Layout
    {
        qreal size = 0;
        qreal margin = 0;
        // Day number, weekday, month and year.
        std::array<ClockTextLine::Fit, 3> lines;
        std::array<QPointF, 3> baselines;
    };

    explicit BigDateFace(ClockFont font = ClockFont::Rounded);

    bool readSettings(const Defaults &defaults) override;
    bool setFont(ClockFont font);

    Texts texts(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const Texts &texts) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    ClockFont m_font;
    std::array<ClockTextLine, 3> m_lines;
};
