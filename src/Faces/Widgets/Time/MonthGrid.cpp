/*
 * Lays out a month as a table of square cells and paints it. weeks turns a date into rows of day
 * numbers; size counts those rows to get the height, and paint walks the same rows, so for equal
 * arguments the measured and the painted table agree. No state is kept between calls.
 */
#include "Faces/Widgets/Time/MonthGrid.h"

#include "Core/Look/Theme.h"
#include "Core/Time/DateText.h"
#include "Faces/Clocks/BedsideMonth.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <QPainter>

QList<MonthGrid::Week> MonthGrid::weeks(const QDate &date, int firstWeekday)
{
    const BedsideMonth::Grid grid = BedsideMonth::grid(date, firstWeekday);
    QList<Week> rows;
    for (int row = 0; row < grid.rows; ++row) {
        Week week{};
        for (int column = 0; column < 7; ++column) {
            // grid.lead is the number of blanks before the 1st. With a lead of 3, row 0 gives 0 in
            // column 2 and 1 in column 3, and row 1 starts at 7 - 3 + 1 = 5.
            const int day = row * 7 + column - grid.lead + 1;
            week[column] = day >= 1 && day <= grid.days ? day : 0;
        }
        rows.append(week);
    }
    return rows;
}

QSizeF MonthGrid::size(const QDate &date, const QLocale &locale, qreal cell)
{
    // A negative or NaN cell counts as 0, so the size never turns negative.
    const qreal side = std::max<qreal>(0, cell);
    return {7 * side, (1 + weeks(date, DateText::firstWeekday(locale)).size()) * side};
}

void MonthGrid::paint(QPainter &painter,
                      const QPointF &topLeft,
                      const QDate &date,
                      qreal cell,
                      const Theme &theme,
                      const QLocale &locale)
{
    // Negated so that NaN is turned away too.
    if (!(cell > 0.5))
        return;
    // A reader skips the grid: the holder says the date.
    DrawnTexts::hide(painter, QRectF(topLeft, size(date, locale, cell)));
    const int first = DateText::firstWeekday(locale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(TimeText::rounded(0.42 * cell, QFont::Bold));
    painter.setPen(TimeText::secondary(theme));
    for (int i = 0; i < 7; ++i) {
        // Weekdays run from 1 to 7. With first = 2, i = 0 gives 2 and i = 6 wraps round to 1.
        const int weekday = (i + first - 1) % 7 + 1;
        painter.drawText(QRectF(topLeft.x() + i * cell, topLeft.y(), cell, cell),
                         Qt::AlignCenter,
                         DateText::weekdayName(weekday, locale, DateText::Width::Narrow));
    }
    const QList<Week> rows = weeks(date, first);
    const QFont plain = TimeText::rounded(0.5 * cell, QFont::Medium);
    QFont bold = plain;
    bold.setWeight(QFont::Bold);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 7; ++c) {
            const int day = rows[r][c];
            if (day == 0)
                continue;
            const QRectF box(topLeft.x() + c * cell, topLeft.y() + (r + 1) * cell, cell, cell);
            const bool marked = day == date.day();
            if (marked) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(theme.accent.toColor());
                const qreal inset = 0.06 * cell;
                painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
            }
            // Font and pen are set in both cases, since a marked cell before this one leaves its
            // own behind.
            painter.setFont(marked ? bold : plain);
            painter.setPen(marked ? theme.background.toColor() : theme.primary.toColor());
            FixedDigits::draw(painter, box, Qt::AlignCenter, QString::number(day));
        }
    }
    painter.restore();
}
