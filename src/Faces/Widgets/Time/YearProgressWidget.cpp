/*
 * Shows how far the year has gone, as a ring with the percentage in a small card, or as a header
 * over a grid of day dots in a wide or tall one. figures works out the numbers from a date and
 * dotGrid the geometry from a day count and a canvas size; neither touches the widget's state.
 * draw combines the two and returns early when the date is invalid or there is no room.
 */
#include "Faces/Widgets/Time/YearProgressWidget.h"

#include "Core/Boards/WidgetKind.h"
#include "Core/Time/DateText.h"
#include "Core/Time/TimeProgress.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetRing.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

YearProgressWidget::Figures YearProgressWidget::figures(const QDateTime &date)
{
    Figures result;
    result.progress = TimeProgress::through(TimeProgress::Period::Year, date, 1);
    // An invalid date keeps the defaults of 365 days and day 1, so the count left is then 364.
    if (date.isValid()) {
        result.days = date.date().daysInYear();
        result.today = date.date().dayOfYear();
    }
    // Rounded down, so 0.999 still reads 99% and 100% waits until the progress really reaches 1.
    result.percent = QStringLiteral("%1%").arg(int(std::floor(result.progress * 100)));
    // Today does not count as left: 1 January of a common year gives 364, 31 December gives 0.
    result.left = result.days - result.today;
    return result;
}

YearProgressWidget::DotGrid YearProgressWidget::dotGrid(int days, const QSizeF &canvas)
{
    DotGrid grid;
    // Returning here keeps the cell at 0, which draw takes as nothing to paint, and avoids
    // dividing by zero rows below.
    if (days <= 0)
        return grid;
    const qreal W = std::max<qreal>(0, canvas.width());
    const qreal H = std::max<qreal>(0, canvas.height());
    // Picks the column count that makes cells nearly square. For 365 days on 300 by 100,
    // sqrt(1095) is about 33.1, so 33 columns; rounding up gives 12 rows, the cell is min(8.33,
    // 9.09) = 8.33, and the origin is 12.5 from the left and 0 from the top.
    grid.columns = std::max(1, int(std::lround(std::sqrt(days * W / std::max<qreal>(H, 1)))));
    grid.rows = (days + grid.columns - 1) / grid.columns;
    grid.cell = std::min(H / grid.rows, W / grid.columns);
    grid.origin = QPointF((W - grid.columns * grid.cell) / 2, (H - grid.rows * grid.cell) / 2);
    return grid;
}

void YearProgressWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const CardSize size = TimeText::size(l);
    const QDateTime date = m_clock.date(env);
    const QRectF area = frame.content();
    if (!date.isValid() || area.isEmpty())
        return;
    const Theme &theme = env.theme;
    const qreal u = size.u;
    const Figures shown = figures(date);
    const QString year = DateText::date(date.date(), QLocale(), QStringLiteral("y"));
    const QColor track = TimeText::withAlpha(theme.secondary, 0.22);

    if (!size.wide() && !size.tall()) {
        const qreal side = std::min(size.innerHeight(), size.innerWidth());
        if (side < 1)
            return;
        const QRectF inside = WidgetRing::draw(painter,
                                               WidgetRing::square(area.center(), side),
                                               shown.progress,
                                               theme.accent.toColor(),
                                               track);
        const QFont percentFont = TimeText::rounded(0.16 * u, QFont::Bold);
        const QFont yearFont = TimeText::rounded(0.066 * u, QFont::DemiBold);
        const qreal total = TimeText::height(percentFont) + TimeText::height(yearFont);
        // The two lines are centred together in the ring's inner square, the percentage above the
        // year.
        const qreal top = inside.center().y() - total / 2;
        TimeText::line(painter,
                       QRectF(inside.left(), top, inside.width(), TimeText::height(percentFont)),
                       shown.percent,
                       percentFont,
                       theme.primary.toColor(),
                       Qt::AlignCenter,
                       0.5,
                       true);
        TimeText::line(painter,
                       QRectF(inside.left(),
                              top + TimeText::height(percentFont),
                              inside.width(),
                              TimeText::height(yearFont)),
                       year,
                       yearFont,
                       TimeText::secondary(theme),
                       Qt::AlignCenter);
        return;
    }
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           symbol(WidgetKind::YearProgress),
                                           year,
                                           theme,
                                           std::nullopt,
                                           QStringLiteral("%1 \u00b7 %2 days left")
                                               .arg(shown.percent)
                                               .arg(shown.left),
                                           TimeText::secondary(theme));
    const QRectF canvas(area.left(),
                        head.bottom() + 0.05 * u,
                        area.width(),
                        std::max<qreal>(0, area.bottom() - head.bottom() - 0.05 * u));
    const DotGrid grid = dotGrid(shown.days, canvas.size());
    // The header may have used up the height, which leaves a cell of 0.
    if (!(grid.cell > 0))
        return;
    // The dot takes 0.7 of its cell; the other 0.3 is split evenly around it and forms the gaps.
    const qreal d = 0.7 * grid.cell;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor past = TimeText::withAlpha(theme.primary, 0.85);
    for (int i = 0; i < shown.days; ++i) {
        const int column = i % grid.columns;
        const int row = i / grid.columns;
        // The index starts at 0 but today at 1. On 1 February, day 32, index 31 gets the accent, 0
        // to 30 count as past and the rest stay faint.
        painter.setBrush(i == shown.today - 1  ? theme.accent.toColor()
                         : i + 1 < shown.today ? past
                                               : track);
        painter.drawEllipse(
            QRectF(canvas.left() + grid.origin.x() + column * grid.cell + (grid.cell - d) / 2,
                   canvas.top() + grid.origin.y() + row * grid.cell + (grid.cell - d) / 2,
                   d,
                   d));
    }
    painter.restore();
}
