/*
 * Turns a list of events, a moment and a card's size into the rows, labels and counts that the
 * plan cards draw, with no state of its own. Days and clock times are taken in the zone of the
 * moment or day start passed in, so one card doesn't mix zones. For the agenda, agendaLines builds
 * the whole list and agendaShown cuts it to the budget from agendaBudget. An event whose end
 * equals the moment counts as over in coming, weekCount and agendaLines alike.
 */
#include "Faces/Widgets/Plan/PlanLayouts.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Time/DateText.h"
#include "Core/Time/SameZone.h"

#include <algorithm>
#include <cmath>

namespace PlanLayouts {

QList<CalEvent> coming(const QList<CalEvent> &events, const QDateTime &now)
{
    QList<CalEvent> result;
    for (const CalEvent &event : events) {
        if (!event.allDay && event.end > now)
            result.append(event);
    }
    std::stable_sort(result.begin(), result.end(), [](const CalEvent &a, const CalEvent &b) {
        return a.start < b.start;
    });
    return result;
}

QString upNextWhen(const QDateTime &start, const QDateTime &now, const QLocale &locale)
{
    if (start <= now)
        return u"Now"_qs;
    const qint64 ms = now.msecsTo(start);
    // Minutes are rounded up: a start 90 s away gives (90000 + 59999) / 60000 = 2, "in 2 min", and
    // one 1 ms away "in 1 min". "in 0 min" can't appear, as a start at or before now has already
    // returned.
    if (ms < 3600 * 1000LL)
        return u"in "_qs + QString::number((ms + 59999) / 60000) + u" min"_qs;
    return Agenda::clock(inZoneOf(start, now), locale);
}

QString upNextDetail(const CalEvent &event, const QDateTime &now, const QLocale &locale)
{
    QString text = Agenda::clock(inZoneOf(event.start, now), locale) + u'–'
                   + Agenda::clock(inZoneOf(event.end, now), locale);
    if (event.location)
        text += u" · "_qs + *event.location;
    return text;
}

int upNextRows(qreal h, qreal u)
{
    // At a height of 2u, inner is 1.79u and step 0.1475u, so 1.79 * 0.62 / 0.1475 = 7.5 gives 7
    // rows.
    const qreal inner = std::max<qreal>(0, h - 0.21 * u);
    const qreal step = 0.05 * u + 1.25 * 0.078 * u;
    // The negated test also turns away NaN, which `step <= 0` would let through to the division.
    if (!(step > 0))
        return 0;
    const qreal n = inner * 0.62 / step;
    return n > 0 ? int(n) : 0;
}

QString upNextRowTime(const CalEvent &event, const QDateTime &now, const QLocale &locale)
{
    if (event.start <= now)
        return u"Now"_qs;
    return Agenda::clock(inZoneOf(event.start, now), locale);
}

QList<QList<int>> monthWeeks(const QDate &date, int firstWeekday)
{
    QList<QList<int>> weeks;
    if (!date.isValid())
        return weeks;
    const QDate first(date.year(), date.month(), 1);
    // The + 7 keeps the remainder from going negative. With the first on weekday 3 and weeks
    // starting on 1, lead is 2; 31 days then make 33 cells, padded to 35, five rows.
    const int lead = (DateText::weekday(first) - firstWeekday + 7) % 7;
    QList<int> cells(lead, 0);
    for (int day = 1; day <= first.daysInMonth(); ++day)
        cells.append(day);
    while (cells.size() % 7 != 0)
        cells.append(0);
    for (qsizetype i = 0; i < cells.size(); i += 7)
        weeks.append(cells.mid(i, 7));
    return weeks;
}

Dot dot(int day, int today, const QSet<int> &busy)
{
    // The order of the tests matters: today wins over busy, and a busy day that has gone by stays
    // Busy instead of Past.
    if (day <= 0)
        return Dot::Blank;
    if (day == today)
        return Dot::Today;
    if (busy.contains(day))
        return Dot::Busy;
    return day < today ? Dot::Past : Dot::Ahead;
}

int weekColumns(qreal w, qreal u)
{
    if (w > 3.2 * u)
        return 7;
    return isWide(w, u) ? 5 : 2;
}

int weekSpan(qreal w, qreal h, qreal u)
{
    return isTall(h, u) ? 5 : weekColumns(w, u);
}

int weekCount(const QList<CalEvent> &events, const QDateTime &now, int span)
{
    // The span ends where the day after its last one starts. With a span of 5 on the 10th that is
    // the start of the 15th, and an event starting exactly then isn't counted.
    const QDateTime end = dayStartIn(inZoneOf(now, now).date().addDays(span), now);
    return int(std::count_if(events.cbegin(), events.cend(), [&](const CalEvent &event) {
        return event.end > now && event.start < end;
    }));
}

QString weekChipTime(const CalEvent &event, const QDateTime &dayStart, const QLocale &locale)
{
    if (event.allDay)
        return u"All day"_qs;
    if (event.start < dayStart)
        return u"Continues"_qs;
    return Agenda::clock(inZoneOf(event.start, dayStart), locale);
}

QString weekDayName(const QDate &day, int index, const QLocale &locale)
{
    if (index == 0)
        return u"Today"_qs;
    return DateText::weekdayName(DateText::weekday(day), locale, DateText::Width::Short);
}

QString agendaDay(const QDate &day, const QDateTime &now, const QLocale &locale)
{
    const QDate today = inZoneOf(now, now).date();
    if (day == today)
        return u"Today"_qs;
    if (day == today.addDays(1))
        return u"Tomorrow"_qs;
    return DateText::date(day, locale, u"EEEEMMMd"_qs);
}

QList<Line> agendaLines(const QList<CalEvent> &events, const QDateTime &now, const QLocale &locale)
{
    QList<CalEvent> kept;
    for (const CalEvent &event : events) {
        if (event.end > now)
            kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CalEvent &a, const CalEvent &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.allDay && !b.allDay;
    });
    QList<Line> lines;
    std::optional<QDate> previous;
    for (const CalEvent &event : kept) {
        // A running event is filed under today, not under the day it began. As kept is sorted by
        // start, days never go backwards and each gets a single header.
        const QDate day = inZoneOf(std::max(event.start, now), now).date();
        if (!previous || *previous != day) {
            lines.append({Line::Kind::Day, agendaDay(day, now, locale), {}});
            previous = day;
        }
        lines.append({Line::Kind::Event, {}, event});
    }
    return lines;
}

int agendaBudget(qreal h, qreal u)
{
    const qreal inner = std::max<qreal>(0, h - 0.21 * u);
    const qreal step = 1.25 * 0.078 * u + 0.6 * 0.05 * u;
    if (!(step > 0))
        return 1;
    // At a height of 1u this is (0.79 - 0.14) / 0.1275 = 5.1, so 5 lines.
    const qreal n = (inner - 0.14 * u) / step;
    return n >= 1 ? int(n) : 1;
}

QList<Line> agendaShown(const QList<Line> &lines, int budget)
{
    QList<Line> shown = lines.mid(0, std::max(0, budget));
    // One removal is enough, since agendaLines puts an event right after each header.
    if (!shown.isEmpty() && shown.last().kind == Line::Kind::Day)
        shown.removeLast();
    const bool anyEvent = std::any_of(shown.cbegin(), shown.cend(), [](const Line &line) {
        return line.kind == Line::Kind::Event;
    });
    if (!anyEvent) {
        for (const Line &line : lines) {
            if (line.kind == Line::Kind::Event)
                return {line};
        }
        return {};
    }
    return shown;
}

QString agendaTime(const CalEvent &event, const QDateTime &now, const QLocale &locale)
{
    if (event.allDay)
        return u"All day"_qs;
    return Agenda::clock(inZoneOf(event.start, now), locale);
}

} // namespace PlanLayouts
