#pragma once

#include "Core/Breaks/BreakStats.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QDate>
#include <QList>

#include <optional>

class BreakController;

// The break streak over a grid of days: one column per week, as many weeks
// as fit, the current week at the right.
class BreakHistoryWidget final : public PainterItem
{
public:
    // Not owned; none shows no history.
    explicit BreakHistoryWidget(const BreakController *breaks);

    // "0-day streak", "1-day streak", "12-day streak".
    static QString streakTitle(int streak);

    struct Grid
    {
        qreal cell = 0;
        int columns = 1;
        // The day of the top-left square; rows run from the week's first day.
        QDate first;
    };
    static Grid grid(const QSizeF &space, const QDate &today, Qt::DayOfWeek firstDay);
    // The square's fill for a day; none leaves it clear (days after today).
    static std::optional<QColor> fill(const QDate &day,
                                      const QDate &today,
                                      const BreakDay &stats,
                                      const Theme &theme);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextMinute; }

private:
    const BreakController *m_breaks;
};
