#pragma once

#include "Core/Calendar/CalendarTypes.h"

#include <QList>
#include <QLocale>
#include <QSet>

#include <variant>

// How calendar views pick and word events. Days are the days of the time
// zone of `now`; nothing here reads a clock.
namespace Agenda {

struct Row
{
    enum class Kind { Event, Header, More };
    Kind kind = Kind::Event;
    CalEvent event;
    QString header;
    int more = 0;

    static Row ofEvent(const CalEvent &event) { return {Kind::Event, event, {}, 0}; }
    static Row ofHeader(const QString &text) { return {Kind::Header, {}, text, 0}; }
    static Row ofMore(int count) { return {Kind::More, {}, {}, count}; }

    friend bool operator==(const Row &, const Row &) = default;
};

QDateTime startOfDay(const QDateTime &moment);
// The next timed event of today, under way or ahead.
std::optional<CalEvent> next(const QList<CalEvent> &events, const QDateTime &now);
// Today's and tomorrow's upcoming events, cut to `limit` rows with a closing
// "more" row. Only the first event equal to `excluding` is left out, so
// identical events (names hidden) stay listed.
QList<Row> rows(const QList<CalEvent> &events,
                const QDateTime &now,
                const std::optional<CalEvent> &excluding,
                int limit);
QString when(const CalEvent &event, const QDateTime &now, const QLocale &locale);
// The time of day in the locale's short time style.
QString clock(const QDateTime &date, const QLocale &locale);
// Reminders due before tomorrow, overdue ones included, by due date.
QList<CalReminder> due(const QList<CalReminder> &reminders, const QDateTime &now);
QList<CalEvent> eventsOnDay(const QList<CalEvent> &events, const QDateTime &day);
QSet<int> busyDays(const QDateTime &month, const QList<CalEvent> &events);

} // namespace Agenda
