/*
 * Picks, orders and words calendar events and reminders for display. Each function works only from
 * the lists and the moment it is given, and takes its day bounds from that moment's zone. Days are
 * half-open, from one midnight up to but not including the next, and are stepped with calendar
 * days instead of 24 hours, so days of a clock change keep their true length.
 */
#include "Core/Calendar/Agenda.h"

#include "Core/Time/SameZone.h"

#include "Core/Time/DateText.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace Agenda {

QDateTime startOfDay(const QDateTime &moment)
{
    return dayStartIn(moment.date(), moment);
}

std::optional<CalEvent> next(const QList<CalEvent> &events, const QDateTime &now)
{
    const QDateTime tomorrow = startOfDay(now).addDays(1);
    std::optional<CalEvent> best;
    for (const CalEvent &event : events) {
        // An event ending exactly now is over, while one begun yesterday and still running
        // qualifies.
        if (event.allDay || event.end <= now || event.start >= tomorrow)
            continue;
        // The strict comparison lets the first in the list win when two start together.
        if (!best || event.start < best->start)
            best = event;
    }
    return best;
}

QList<Row> rows(const QList<CalEvent> &events,
                const QDateTime &now,
                const std::optional<CalEvent> &excluding,
                int limit)
{
    QList<CalEvent> upcoming;
    bool excluded = false;
    for (const CalEvent &event : events) {
        if (event.end <= now)
            continue;
        if (excluding && !excluded && event == *excluding) {
            excluded = true;
            continue;
        }
        upcoming.append(event);
    }
    // Sorting before the split below leaves today's and tomorrow's parts both ordered, all-day
    // events first.
    std::stable_sort(upcoming.begin(), upcoming.end(), [](const CalEvent &a, const CalEvent &b) {
        if (a.allDay != b.allDay)
            return a.allDay;
        return a.start < b.start;
    });
    const QDateTime tomorrow = startOfDay(now).addDays(1);
    const QDateTime dayAfter = tomorrow.addDays(1);
    QList<Row> full;
    QList<CalEvent> later;
    for (const CalEvent &event : upcoming) {
        // An event begun on an earlier day and still running lands under today; one starting after
        // tomorrow is dropped.
        if (event.start < tomorrow)
            full.append(Row::ofEvent(event));
        else if (event.start < dayAfter)
            later.append(event);
    }
    if (!later.isEmpty()) {
        full.append(Row::ofHeader(u"Tomorrow"_qs));
        for (const CalEvent &event : later)
            full.append(Row::ofEvent(event));
    }
    if (full.size() <= limit)
        return full;
    // One row is held back for the closing count. With three events today, the header and two
    // tomorrow, a limit of 5 keeps four rows, drops the header left dangling at the end and counts
    // 2 more. A limit of 0 still gives the closing row.
    QList<Row> kept = full.mid(0, std::max(0, limit - 1));
    const qsizetype cut = kept.size();
    if (!kept.isEmpty() && kept.last().kind == Row::Kind::Header)
        kept.removeLast();
    int left = 0;
    for (qsizetype i = cut; i < full.size(); ++i)
        if (full.at(i).kind == Row::Kind::Event)
            ++left;
    kept.append(Row::ofMore(left));
    return kept;
}

QString clock(const QDateTime &date, const QLocale &locale)
{
    // The locale's own hour cycle, hours and minutes only (Qt's short format
    // carries seconds in some locales).
    static QHash<QString, bool> cycles;
    auto known = cycles.find(locale.name());
    // A pattern without the day-period letter "a" means a 24-hour clock; the answer is kept per
    // locale name.
    if (known == cycles.end())
        known = cycles.insert(locale.name(), !DateText::bestPattern(u"j"_qs, locale).contains(u'a'));
    const bool twentyFour = *known;
    return DateText::time(date.time(), locale, twentyFour);
}

QString when(const CalEvent &event, const QDateTime &now, const QLocale &locale)
{
    if (event.allDay)
        return u"All day"_qs;
    if (event.start <= now)
        return u"now · until "_qs + clock(inZoneOf(event.end, now), locale);
    const qint64 ms = now.msecsTo(event.start);
    // Rounds up, so an event 1 ms ahead is "in 1 min" and one 59 minutes and 1 ms ahead gets a
    // clock time. This comes before the day test, so an event shortly after midnight is still
    // counted in minutes.
    const qint64 minutes = (ms + 59999) / 60000;
    if (minutes <= 59)
        return u"in "_qs + QString::number(minutes) + u" min"_qs;
    const QDateTime start = inZoneOf(event.start, now);
    if (event.start < startOfDay(now).addDays(1))
        return u"at "_qs + clock(start, locale);
    // Anything later is worded as tomorrow too, which suits the range that rows lists.
    return u"tomorrow at "_qs + clock(start, locale);
}

QList<CalReminder> due(const QList<CalReminder> &reminders, const QDateTime &now)
{
    const QDateTime tomorrow = startOfDay(now).addDays(1);
    QList<CalReminder> result;
    for (const CalReminder &reminder : reminders)
        if (reminder.due < tomorrow)
            result.append(reminder);
    std::stable_sort(result.begin(), result.end(), [](const CalReminder &a, const CalReminder &b) {
        return a.due < b.due;
    });
    return result;
}

static bool touches(const CalEvent &event, const QDateTime &dayStart, const QDateTime &dayEnd)
{
    // An event ending at midnight does not touch the day that begins then. One without length
    // would fail this overlap test at the very start of a day, so it is placed by its start alone.
    if (event.end > event.start)
        return event.start < dayEnd && event.end > dayStart;
    return event.start >= dayStart && event.start < dayEnd;
}

QList<CalEvent> eventsOnDay(const QList<CalEvent> &events, const QDateTime &day)
{
    const QDateTime dayStart = startOfDay(day);
    const QDateTime dayEnd = dayStart.addDays(1);
    QList<CalEvent> result;
    for (const CalEvent &event : events)
        if (touches(event, dayStart, dayEnd))
            result.append(event);
    // What began before this day is listed with the all-day events, ahead of the day's own.
    const auto continuing = [&](const CalEvent &event) {
        return event.allDay || event.start < dayStart;
    };
    std::stable_sort(result.begin(), result.end(), [&](const CalEvent &a, const CalEvent &b) {
        if (continuing(a) != continuing(b))
            return continuing(a);
        return a.start < b.start;
    });
    return result;
}

QSet<int> busyDays(const QDateTime &month, const QList<CalEvent> &events)
{
    const QDate date = month.date();
    const QDate first(date.year(), date.month(), 1);
    QSet<int> days;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        // Both bounds come from dates, so the last day of the month ends where the next month
        // starts.
        const QDateTime dayStart = dayStartIn(first.addDays(d - 1), month);
        const QDateTime dayEnd = dayStartIn(first.addDays(d), month);
        for (const CalEvent &event : events) {
            if (touches(event, dayStart, dayEnd)) {
                days.insert(d);
                break;
            }
        }
    }
    return days;
}

} // namespace Agenda
