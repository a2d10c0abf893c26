/*
 * Lays out and draws one month as a calendar centred in an area. grid turns a date into cell
 * counts, shade and cellRect answer for a single cell of that grid, and paint walks the rows and
 * columns asking both. The geometry hangs on one unit k, the column width, worked out in metrics,
 * so what cellRect returns is what paint draws into. No state is kept between calls.
 */
#include "Faces/Clocks/BedsideMonth.h"

#include "Core/Look/Theme.h"
#include "Core/Time/DateText.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace {

// Seven columns in a side of 7.6 units leave 0.6 of a unit over: a side of 380 gives k = 50 and
// columns 350 wide together. The heights and gaps below are in units of k too.
constexpr qreal CellsPerSide = 7.6;
constexpr qreal CellHeight = 0.86;
constexpr qreal RowGap = 0.08;
constexpr qreal PartGap = 0.2;

struct Metrics
{
    qreal k = 0;
    qreal title = 0;
    qreal header = 0;
    qreal height = 0;
    QPointF origin;
};

QFont roundedFont(qreal size, QFont::Weight weight)
{
    return ClockLook::font(Fonts::Rounded, size, weight);
}

// The two text heights come from the fonts, so only gaps and cells scale exactly with k. The total
// grows with grid.rows, so a six-row month starts higher in the area than a five-row one.
Metrics metrics(const BedsideMonth::Grid &grid, const QRectF &area, qreal side)
{
    Metrics m;
    m.k = side / CellsPerSide;
    m.title = QFontMetricsF(roundedFont(0.62 * m.k, QFont::Bold)).height();
    m.header = QFontMetricsF(roundedFont(0.36 * m.k, QFont::Bold)).height();
    m.height = m.title + PartGap * m.k + m.header + grid.rows * (RowGap * m.k + CellHeight * m.k);
    m.origin = QPointF(area.center().x() - 3.5 * m.k, area.center().y() - m.height / 2);
    return m;
}

} // namespace

BedsideMonth::Grid BedsideMonth::grid(const QDate &date, int firstWeekday)
{
    Grid result;
    if (!date.isValid())
        return result;
    const QDate first(date.year(), date.month(), 1);
    const int first1 = qBound(1, firstWeekday, 7);
    // Adding 7 before the modulo keeps the result within 0 to 6. A month starting on Wednesday (4)
    // in a week from Monday (2) gets lead 2.
    result.lead = (DateText::weekday(first) - first1 + 7) % 7;
    result.days = date.daysInMonth();
    result.today = date.day();
    // Adding 6 rounds up to whole weeks: lead 2 and 31 days give 39 / 7 = 5 rows.
    result.rows = (result.lead + result.days + 6) / 7;
    for (int i = 0; i < 7; ++i)
        result.weekdays[i] = (first1 - 1 + i) % 7 + 1;
    return result;
}

BedsideMonth::Shade BedsideMonth::shade(const Grid &grid, int row, int column)
{
    // With lead 2, column 2 of row 0 is day 1; the cells before it come out below 1, those after
    // the month above grid.days.
    const int n = 7 * row + column - grid.lead + 1;
    if (n < 1 || n > grid.days)
        return Shade::Empty;
    if (n == grid.today)
        return Shade::Today;
    return n < grid.today ? Shade::Past : Shade::Future;
}

QRectF BedsideMonth::cellRect(const Grid &grid, const QRectF &area, qreal side, int row, int column)
{
    const Metrics m = metrics(grid, area, side);
    // One RowGap lies above the first row as well, so the last row ends exactly at m.height.
    const qreal top = m.origin.y() + m.title + PartGap * m.k + m.header + RowGap * m.k
                      + row * (RowGap * m.k + CellHeight * m.k);
    return QRectF(m.origin.x() + column * m.k, top, m.k, CellHeight * m.k);
}

void BedsideMonth::paint(
    QPainter &painter, const QRectF &area, qreal side, const QDate &date, const Theme &theme)
{
    const QLocale locale;
    const Grid g = grid(date, DateText::firstWeekday(locale));
    if (g.days == 0 || side <= 0)
        return;
    const Metrics m = metrics(g, area, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QString month = locale.toUpper(
        DateText::monthName(date.month(), locale, DateText::Width::Full));
    painter.setFont(roundedFont(0.62 * m.k, QFont::Bold));
    painter.setPen(ClockLook::colour(theme.accent));
    painter.drawText(QRectF(m.origin.x() + 0.12 * m.k, m.origin.y(), 7 * m.k, m.title),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     month);

    const qreal headerTop = m.origin.y() + m.title + PartGap * m.k;
    painter.setFont(roundedFont(0.36 * m.k, QFont::Bold));
    painter.setPen(ClockLook::colour(theme.secondary));
    for (int i = 0; i < 7; ++i) {
        painter.drawText(QRectF(m.origin.x() + i * m.k, headerTop, m.k, m.header),
                         Qt::AlignCenter,
                         DateText::weekdayName(g.weekdays[i], locale, DateText::Width::Narrow));
    }

    const QFont medium = roundedFont(0.44 * m.k, QFont::Medium);
    const QFont bold = roundedFont(0.44 * m.k, QFont::Bold);
    for (int row = 0; row < g.rows; ++row) {
        for (int column = 0; column < 7; ++column) {
            const Shade s = shade(g, row, column);
            if (s == Shade::Empty)
                continue;
            const QRectF cell = cellRect(g, area, side, row, column);
            // The disc goes down before its number, and its diameter of 0.82 k stays within the
            // cell height of 0.86 k.
            if (s == Shade::Today) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ClockLook::colour(theme.accent));
                const qreal r = 0.41 * m.k;
                painter.drawEllipse(cell.center(), r, r);
            }
            painter.setFont(s == Shade::Today ? bold : medium);
            painter.setPen(ClockLook::colour(s == Shade::Today  ? theme.background
                                             : s == Shade::Past ? theme.secondary
                                                                : theme.primary));
            painter.drawText(cell, Qt::AlignCenter, QString::number(7 * row + column - g.lead + 1));
        }
    }
    painter.restore();
}
