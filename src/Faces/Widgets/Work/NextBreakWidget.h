#pragma once

#include "Core/Breaks/BreakClock.h"
#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

class BreakController;

// How long until the next eye or stretch break: a ring that empties as the
// break comes nearer, and the minutes left.
class NextBreakWidget final : public PainterItem
{
public:
    // Not owned; none shows breaks as off.
    explicit NextBreakWidget(const BreakController *breaks);

    // What the scheduler gives for a moment; none while breaks are off.
    std::optional<BreakClock::Next> next(const QDateTime &moment) const;
    // The eye-break interval in seconds, the ring's full scale.
    double every() const;

    // "Now", or the minutes left rounded up ("1 min" up to 60 s).
    static QString timeText(double seconds);
    static QString title(BreakKind kind);
    static double fraction(double seconds, double every);
    // "Eye break in 12 min".
    static QString accessibleLabel(const BreakClock::Next &next);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextMinute; }

private:
    const BreakController *m_breaks;
};
