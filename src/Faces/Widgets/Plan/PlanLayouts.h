#pragma once

#include "Core/Calendar/CalendarTypes.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

// What the four calendar plan cards show, as pure functions of the events,
// the moment and the card's size. Days are those of the zone of `now`, read
// at every redraw, so a change of zone shows at the next minute.
namespace PlanLayouts {

// Sizes are in points; `u` is the widget unit.
inline bool isWide(qreal w, qreal u)
{
    return w > 1.9 * u;
}
inline bool isTall(qreal h, qreal u)
{
    return h > 1.5 * u;
}

// Up next: the timed events not yet over, by start, equal starts in order.
QList<CalEvent> coming(const QList<CalEvent> &events, const QDateTime &now);
// "Now", "in 12 min" or the time of day of the start.
QString upNextWhen(const QDateTime &start, const QDateTime &now, const QLocale &locale);
// "9:00–10:00 · Room 4".
QString upNextDetail(const CalEvent &event, const QDateTime &now, const QLocale &locale);
// How many of the following events a tall card lists.
int upNextRows(qreal h, qreal u);
// "Now" for a started event, else its start's time of day.
QString upNextRowTime(const CalEvent &event, const QDateTime &now, const QLocale &locale);

// Month dots: the month of `now` as week rows of seven, 0 for a blank.
QList<QList<int>> monthWeeks(const QDate &date, int firstWeekday);
enum class Dot { Blank, Today, Busy, Past, Ahead };
Dot dot(int day, int today, const QSet<int> &busy);
// Wide and low cards put the busy count beside the grid.
inline bool monthBeside(qreal w, qreal h, qreal u)
{
    return isWide(w, u) && !isTall(h, u);
}

// Week ahead.
// Columns of a low card: 7, 5 or 2 by width; tall cards list five rows.
int weekColumns(qreal w, qreal u);
int weekSpan(qreal w, qreal h, qreal u);
// The events not over that start before the end of the span, each once.
int weekCount(const QList<CalEvent> &events, const QDateTime &now, int span);
// "All day", "Continues" or the start's time of day.
QString weekChipTime(const CalEvent &event, const QDateTime &dayStart, const QLocale &locale);
// "Today" for the first day, else the short weekday name.
QString weekDayName(const QDate &day, int index, const QLocale &locale);

// Agenda.
struct Line
{
    enum class Kind { Day, Event };
    Kind kind = Kind::Event;
    QString day;
    CalEvent event;

    friend bool operator==(const Line &, const Line &) = default;
};
// The events not yet over under their day headers.
QList<Line> agendaLines(const QList<CalEvent> &events, const QDateTime &now, const QLocale &locale);
// "Today", "Tomorrow" or "Thursday, Mar 7".
QString agendaDay(const QDate &day, const QDateTime &now, const QLocale &locale);
int agendaBudget(qreal h, qreal u);
// The first `budget` lines, never ending on a header. When the budget
// leaves no event line, the first event alone, so a small card never reads
// as empty while events are coming.
QList<Line> agendaShown(const QList<Line> &lines, int budget);
QString agendaTime(const CalEvent &event, const QDateTime &now, const QLocale &locale);

} // namespace PlanLayouts
