#pragma once

#include "Core/Breaks/BreakStats.h"
#include "Faces/Kit/PainterItem.h"

class BreakController;

// Today's screen time, the daily average of the last seven days and the
// seven days as bars.
class ScreenTimeWidget final : public PainterItem
{
public:
    // Not owned; none shows no screen time.
    explicit ScreenTimeWidget(const BreakController *breaks);

    // The week's screen time over the days that had any (two or more), else
    // the plain sum.
    static double average(const QList<BreakStats::Dated> &week);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextMinute; }

private:
    const BreakController *m_breaks;
};
