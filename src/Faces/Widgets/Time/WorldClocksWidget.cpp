/*
 * Lists the chosen cities in one or more columns, each row with the city's name, a sky badge, its
 * difference from local time and its clock. readSettings keeps the clock options and the saved
 * city string; draw turns that string into cities, asks the layout how many rows and columns fit,
 * and fills the cells column by column. Every row is worked out from the same date, so all cities
 * show one moment.
 */
#include "Faces/Widgets/Time/WorldClocksWidget.h"

#include "Core/Clocks/ClockReading.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sky/Sky.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Clocks/SkyPill.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/DrawnTexts.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

bool WorldClocksWidget::readSettings(const Defaults &defaults)
{
    const ClockOptions options = ClockOptions::read(defaults);
    const QString saved = defaults.string(SettingKey::worldCities);
    // Compared before the members are overwritten, so the result tells whether a redraw is worth
    // it.
    const bool changed = options != m_options || saved != m_saved;
    m_options = options;
    m_saved = saved;
    return changed;
}

QString WorldClocksWidget::offsetText(const QTimeZone &zone,
                                      const QTimeZone &other,
                                      const QDateTime &at,
                                      const QLocale &locale)
{
    // Both offsets are taken at the same moment, so daylight saving in either zone counts. A
    // positive result means zone is ahead of other.
    const int seconds = zone.offsetFromUtc(at) - other.offsetFromUtc(at);
    if (seconds == 0)
        return QStringLiteral("Same time");
    // 360 seconds are a tenth of an hour. 19800 seconds give 55 tenths, "5.5 h"; 32400 give 90, a
    // multiple of ten, so the decimal is dropped for "9 h"; 20700 give 57.5, rounded to "5.8 h".
    const double tenths = std::round(std::abs(seconds) / 360.0);
    const QString amount = std::fmod(tenths, 10) == 0 ? locale.toString(qint64(tenths / 10))
                                                      : locale.toString(tenths / 10, 'f', 1);
    return amount + QStringLiteral(" h ")
           + (seconds > 0 ? QStringLiteral("ahead") : QStringLiteral("behind"));
}

void WorldClocksWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const WidgetLayout &l = frame.layout();
    const QLocale locale;
    const Theme &theme = env.theme;
    const qreal u = size.u;
    const QTimeZone local = date.timeZone();
    const QList<WorldClocksFace::City> cities = WorldClocksFace::cities(WorldClocksFace::ids(
                                                                            m_saved),
                                                                        local);
    const int maxColumns = size.extraWide() ? 3 : size.wide() ? 2 : 1;
    const bool header = size.tall();
    const WidgetLayout::ListFit fit = l.list(int(cities.size()), 0.32, maxColumns, header);
    // The unit for everything in the rows, so fonts, gaps and badges shrink together with the
    // list's scale. Without a usable scale the card's own unit serves.
    const qreal ru = fit.scale * u > 0 ? fit.scale * u : u;
    qreal top = area.top();
    if (header) {
        const QRectF head = WidgetHeader::draw(painter,
                                               area,
                                               l,
                                               QStringLiteral("globe"),
                                               QStringLiteral("World Clocks"),
                                               theme);
        top = head.bottom() + 0.05 * u;
    }
    // Cities past the last cell are not drawn: 7 cities in 2 columns of 3 show 6. If the layout
    // has no cells the count is 0, and the return below comes before any division by perColumn.
    const qsizetype count = std::min<qsizetype>(cities.size(),
                                                qsizetype(fit.perColumn) * fit.columns);
    if (count == 0) {
        const QFont font = TimeText::rounded(0.066 * ru, QFont::Medium);
        painter.save();
        painter.setFont(font);
        painter.setPen(TimeText::secondary(theme));
        // The hint wraps over at most three lines, or fewer if the area ends sooner.
        painter.drawText(QRectF(area.left(),
                                top,
                                area.width(),
                                std::min(area.bottom() - top, 3 * TimeText::height(font))),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral(
                             "Add cities in Settings \u203a Faces \u203a World Clocks."));
        painter.restore();
        return;
    }
    const bool twentyFourHours = twentyFour(m_options.hours, locale);
    const qreal columnGap = 0.105 * ru;
    // The gaps lie only between columns, so three columns give up two gaps before the width is
    // shared.
    const qreal columnWidth = (area.width() - (fit.columns - 1) * columnGap) / fit.columns;
    // Decided once for the whole widget, so that either all rows show a difference or none does.
    // Each column needs more than 0.9 row units of width for it.
    const bool offsets = std::max<qreal>(0, size.w - 0.21 * ru) / fit.columns > 0.9 * ru;
    // The rows share the height left after their gaps, within limits: with ru at 100 a row is 27
    // to 40.5 high, so few cities do not stretch and many do not collapse.
    const qreal rowHeight = std::clamp<qreal>((area.bottom() - top - (fit.perColumn - 1) * 0.05 * ru)
                                                  / fit.perColumn,
                                              0.27 * ru,
                                              1.5 * 0.27 * ru);
    const QFont nameFont = TimeText::rounded(0.1 * ru, QFont::DemiBold);
    const QFont offsetFont = TimeText::rounded(0.066 * ru, QFont::Medium);
    const QFont timeFont = clockFont(m_options.font,
                                     ClockTextRole::Time,
                                     0.17 * ru,
                                     QFont::DemiBold);
    const qreal pill = 0.95 * 0.066 * ru;
    for (qsizetype i = 0; i < count; ++i) {
        // Cells fill downwards first: with 3 rows a column, index 4 lands in column 1, row 1.
        const int column = int(i / fit.perColumn);
        const int row = int(i % fit.perColumn);
        // The last column may be shorter: 5 cities at 3 a column leave 5 - 3 = 2 rows for column
        // 1.
        const int rowsHere = int(
            std::min<qsizetype>(fit.perColumn, count - qsizetype(column) * fit.perColumn));
        const qreal stack = rowsHere * rowHeight + (rowsHere - 1) * 0.05 * ru;
        // Each column is centred by its own number of rows. A stack taller than the space starts
        // at the top instead of rising into the header.
        const qreal columnTop = top + std::max<qreal>(0, (area.bottom() - top - stack) / 2);
        const QRectF cell(area.left() + column * (columnWidth + columnGap),
                          columnTop + row * (rowHeight + 0.05 * ru),
                          columnWidth,
                          rowHeight);
        const WorldClocksFace::City &city = cities[i];
        // The badge needs the hour on the city's own clock, not the local one.
        const QDateTime there = date.toTimeZone(city.zone);
        const ClockReading reading = ClockReading::at(date, twentyFourHours, city.zone);
        const QString time = reading.hour + u':' + reading.minute;
        const QString offset = offsets ? offsetText(city.zone, local, date, locale) : QString();
        // The row reads as one: the city, how far ahead it is, its time.
        DrawnTexts::label(painter, cell, [&]() -> QString {
            return city.name + (offset.isEmpty() ? QString() : u", " + offset) + u", " + time;
        });
        // The time is drawn before the name because its drawn width decides how much room the
        // texts on the left keep.
        const qreal timeWidth = TimeText::line(painter,
                                               cell,
                                               time,
                                               timeFont,
                                               theme.primary.toColor(),
                                               Qt::AlignRight | Qt::AlignVCenter,
                                               0.6,
                                               true);
        const qreal textWidth = std::max<qreal>(0, cell.width() - timeWidth - 0.05 * ru);
        // Name, a small gap and the offset line are centred as one block. The offset line keeps
        // its height even when only the badge stands in it.
        const qreal textHeight = TimeText::height(nameFont) + 0.2 * 0.066 * ru
                                 + TimeText::height(offsetFont);
        const qreal y = cell.center().y() - textHeight / 2;
        TimeText::line(painter,
                       QRectF(cell.left(), y, textWidth, TimeText::height(nameFont)),
                       city.name,
                       nameFont,
                       theme.primary.toColor(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.6);
        const qreal y2 = y + TimeText::height(nameFont) + 0.2 * 0.066 * ru;
        const SkyPill badge{skyAtHour(there.time().hour()), pill};
        badge.paint(painter,
                    QPointF(cell.left(), y2 + (TimeText::height(offsetFont) - pill) / 2),
                    theme);
        // The difference starts after the badge and ends where the name's room ends, so it cannot
        // run into the time.
        if (offsets) {
            const qreal x = cell.left() + badge.extent().width() + 0.4 * 0.066 * ru;
            TimeText::line(painter,
                           QRectF(x,
                                  y2,
                                  std::max<qreal>(0, cell.left() + textWidth - x),
                                  TimeText::height(offsetFont)),
                           offset,
                           offsetFont,
                           TimeText::secondary(theme),
                           Qt::AlignLeft | Qt::AlignVCenter,
                           0.6);
        }
    }
}
