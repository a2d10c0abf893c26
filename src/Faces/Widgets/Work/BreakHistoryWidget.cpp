/*
 * Draws past days as small squares under a header that shows the streak. paint() takes one moment
 * from the environment for both the streak and today's date, so the header and the squares agree.
 * The area left under the header goes to grid(), which settles the cell size, the number of weeks
 * and the first day. paint() then walks the weeks column by column and asks fill() for each day's
 * colour, skipping days that get none.
 */
#include "Faces/Widgets/Work/BreakHistoryWidget.h"

#include "Core/Breaks/BreakController.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Kit/Environment.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

BreakHistoryWidget::BreakHistoryWidget(const BreakController *breaks)
    : m_breaks(breaks)
{}

QString BreakHistoryWidget::streakTitle(int streak)
{
    return QStringLiteral("%1-day streak").arg(streak);
}

BreakHistoryWidget::Grid BreakHistoryWidget::grid(const QSizeF &space,
                                                  const QDate &today,
                                                  Qt::DayOfWeek firstDay)
{
    Grid grid;
    // Seven rows must fit, so the height alone sets the cell: a space 125 wide and 70 high gives
    // cells of 10 and 12 whole columns.
    grid.cell = std::max<qreal>(0, space.height() / 7);
    // The divisor is held at 1 or more, so a space without height doesn't divide by zero.
    const qreal columns = std::floor(space.width() / std::max<qreal>(1, grid.cell));
    // Bounded: a flat, very wide space would otherwise ask for years of days.
    grid.columns = int(std::clamp<qreal>(columns, 1, 520));
    // Days since the week began. On a Wednesday (3) this is 2 for weeks from Monday (1) and 3 for
    // weeks from Sunday (7); adding 7 keeps the remainder from going negative.
    const int back = (today.dayOfWeek() - int(firstDay) + 7) % 7;
    grid.first = today.addDays(-back).addDays(-7 * (grid.columns - 1));
    return grid;
}

std::optional<QColor> BreakHistoryWidget::fill(const QDate &day,
                                               const QDate &today,
                                               const BreakDay &stats,
                                               const Theme &theme)
{
    if (day > today)
        return std::nullopt;
    QColor colour;
    // The order matters: a day that keeps the rule gets the full accent before the weaker test for
    // having breaks at all can pale it.
    if (stats.keepsRule()) {
        colour = theme.accent.toColor();
    } else if (stats.hasBreaks()) {
        colour = theme.accent.toColor();
        colour.setAlphaF(0.35f);
    } else {
        colour = theme.secondary.toColor();
        // Today without breaks is a little stronger than an earlier empty day, so it can still be
        // found.
        colour.setAlphaF(day == today ? 0.35f : 0.22f);
    }
    return colour;
}

void BreakHistoryWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    const QDateTime moment = env.moment();
    if (u <= 0 || !moment.isValid())
        return;
    static const BreakStats none;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : none;

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("flame.fill"),
                                           streakTitle(stats.streak(moment)),
                                           env.theme);
    // A header that fills the card leaves an area of height 0, which makes the cell 0 and skips
    // the squares below.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));
    const QDate today = moment.date();
    const Grid g = grid(area.size(), today, QLocale().firstDayOfWeek());
    if (g.cell > 0) {
        const QPointF origin(area.center().x() - g.columns * g.cell / 2,
                             area.center().y() - 7 * g.cell / 2);
        // Taken off on both sides, so a cell of 10 holds a square of 8 with 2 between neighbours.
        const qreal inset = 0.1 * g.cell;
        const qreal radius = 0.22 * g.cell;
        painter.setPen(Qt::NoPen);
        for (int c = 0; c < g.columns; ++c) {
            for (int r = 0; r < 7; ++r) {
                const QDate day = g.first.addDays(7 * c + r);
                const std::optional<QColor> colour = fill(day,
                                                          today,
                                                          stats.day(QDateTime(day, QTime(12, 0))),
                                                          env.theme);
                if (!colour)
                    continue;
                const QRectF square(origin.x() + c * g.cell + inset,
                                    origin.y() + r * g.cell + inset,
                                    g.cell - 2 * inset,
                                    g.cell - 2 * inset);
                painter.setBrush(*colour);
                painter.drawRoundedRect(square, radius, radius);
            }
        }
    }
    painter.restore();
}
