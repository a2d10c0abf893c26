/*
 * Draws a small dial with name and time for the first few saved world-clock cities. The settings
 * are held as the raw saved string, which is turned into cities on each draw, so a change shows
 * with the next draw. The draw asks grid() for columns, rows and dial side, then places the cells
 * from those numbers. One moment, taken from the card, serves the dials and the written times, so
 * they agree with each other.
 */
#include "Faces/Widgets/Time/CityDialsWidget.h"

#include "Core/Clocks/ClockReading.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Widgets/Time/WidgetDial.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

// Both values are compared before they are stored; storing first would make the result false every
// time.
bool CityDialsWidget::readSettings(const Defaults &defaults)
{
    const ClockOptions options = ClockOptions::read(defaults);
    const QString saved = defaults.string(SettingKey::worldCities);
    const bool changed = options != m_options || saved != m_saved;
    m_options = options;
    m_saved = saved;
    return changed;
}

// Tries each column count from one to the number of shown cities and keeps the one with the
// largest dial. No cities gives the default grid, which shows none.
CityDialsWidget::Grid CityDialsWidget::grid(int cities, const CardSize &size)
{
    const int n = std::min(cities, size.wide() ? 6 : 2);
    if (n <= 0)
        return {};
    const qreal u = size.u;
    const qreal W = size.innerWidth();
    const qreal H = size.innerHeight();
    const qreal g = 0.05 * u;
    // Height set aside under each dial for the two text lines, as a share of the unit rather than
    // measured from the fonts.
    const qreal L = 0.078 * u * 2.6;
    qreal best = 0;
    int columns = 1;
    int rows = 1;
    for (int c = 1; c <= n; ++c) {
        // Rounds up, so a last row that is only partly filled still counts: 5 cities in 3 columns
        // take 2 rows.
        const int r = (n + c - 1) / c;
        // The side is limited by height or by width. With u 100, 6 cities and 300 by 140 inside, 2
        // columns give about 23, 3 give about 47 and 6 give 43, so 3 columns by 2 rows win.
        const qreal s = std::min((H - (r - 1) * g) / r - L, W / c * 0.86);
        // A later count must gain more than half a pixel, so on a near tie the grid with fewer
        // columns stays.
        if (s > best + 0.5) {
            best = s;
            columns = c;
            rows = r;
        }
    }
    // When no count gives a usable side, columns and rows are still 1, so one city is shown with
    // side 0.
    return {std::min(n, columns * rows), columns, rows, std::max<qreal>(0, best)};
}

void CityDialsWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const QLocale locale;
    const Theme &theme = env.theme;
    const qreal u = size.u;
    // Parsed afresh from the saved string, with the card's own time zone handed along.
    const QList<WorldClocksFace::City> cities = WorldClocksFace::cities(WorldClocksFace::ids(
                                                                            m_saved),
                                                                        date.timeZone());
    if (cities.isEmpty()) {
        const QFont font = TimeText::rounded(0.066 * u, QFont::Medium);
        painter.save();
        painter.setFont(font);
        painter.setPen(TimeText::secondary(theme));
        painter.drawText(QRectF(area.left(),
                                area.top(),
                                area.width(),
                                std::min(area.height(), 3 * TimeText::height(font))),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral(
                             "Add cities in Settings \u203a Faces \u203a World Clocks."));
        painter.restore();
        return;
    }
    const Grid layout = grid(int(cities.size()), size);
    const bool twentyFourHours = twentyFour(m_options.hours, locale);
    const QFont nameFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    const QFont timeFont = TimeText::rounded(0.066 * u, QFont::Medium);
    const qreal spacing = 0.2 * 0.066 * u;
    const qreal cellHeight = layout.side + 2 * spacing + TimeText::height(nameFont)
                             + TimeText::height(timeFont);
    const qreal g = 0.05 * u;
    const qreal total = layout.rows * cellHeight + (layout.rows - 1) * g;
    // Centres the rows in the area; when they are taller than it, they start at its top instead of
    // above it.
    const qreal top = area.top() + std::max<qreal>(0, (area.height() - total) / 2);
    for (int i = 0; i < layout.shown; ++i) {
        const int row = i / layout.columns;
        const int column = i % layout.columns;
        // A short last row shares the full width among its own cells: with 5 cities in 3 columns,
        // the second row has 2 cells of half the width each.
        const int inRow = std::min(layout.columns, layout.shown - row * layout.columns);
        const qreal cellWidth = area.width() / inRow;
        const QRectF cell(area.left() + column * cellWidth,
                          top + row * (cellHeight + g),
                          cellWidth,
                          cellHeight);
        const WorldClocksFace::City &city = cities[i];
        const ClockReading reading = ClockReading::at(date, twentyFourHours, city.zone);
        DrawnTexts::label(painter, cell, [&]() -> QString {
            return city.name + u' ' + reading.hour + u':' + reading.minute;
        });
        WidgetDial{date, city.zone, {}}.paint(painter,
                                              QRectF(cell.center().x() - layout.side / 2,
                                                     cell.top(),
                                                     layout.side,
                                                     layout.side),
                                              theme);
        qreal y = cell.top() + layout.side + spacing;
        TimeText::line(painter,
                       QRectF(cell.left(), y, cell.width(), TimeText::height(nameFont)),
                       city.name,
                       nameFont,
                       theme.primary.toColor(),
                       Qt::AlignCenter);
        y += TimeText::height(nameFont) + spacing;
        TimeText::line(painter,
                       QRectF(cell.left(), y, cell.width(), TimeText::height(timeFont)),
                       reading.hour + u':' + reading.minute,
                       timeFont,
                       TimeText::secondary(theme),
                       Qt::AlignCenter,
                       1.0,
                       true);
    }
}
