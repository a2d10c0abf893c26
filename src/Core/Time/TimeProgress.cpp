/*
 * Turns a moment into the bounds of its calendar period and the fraction of it that has passed.
 * The work is done on plain dates first: one helper finds the period's first day, the other the
 * first day of the next period. Only then are the dates made into moments in the given moment's
 * zone, so through() divides real elapsed time.
 */
#include "Core/Time/TimeProgress.h"

#include "Core/Time/DateText.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace {

QDate firstDay(TimeProgress::Period period, const QDate &date, int firstWeekday)
{
    switch (period) {
    case TimeProgress::Period::Day:
        return date;
    case TimeProgress::Period::Week:
        // Adding 7 keeps the remainder from going negative: weekday 1 with a week starting on 2
        // gives (1 - 2 + 7) % 7 = 6 days back.
        return date.addDays(-((DateText::weekday(date) - firstWeekday + 7) % 7));
    case TimeProgress::Period::Month:
        return QDate(date.year(), date.month(), 1);
    case TimeProgress::Period::Year:
        return QDate(date.year(), 1, 1);
    }
    return date;
}

QDate nextFirstDay(TimeProgress::Period period, const QDate &first)
{
    switch (period) {
    case TimeProgress::Period::Day:
        return first.addDays(1);
    case TimeProgress::Period::Week:
        return first.addDays(7);
    case TimeProgress::Period::Month:
        // Counting from the 1st means addMonths never has to shorten the day to fit a shorter
        // month.
        return first.addMonths(1);
    case TimeProgress::Period::Year:
        return first.addYears(1);
    }
    return first;
}

} // namespace

QDateTime TimeProgress::start(Period period, const QDateTime &moment, int firstWeekday)
{
    if (!moment.isValid())
        return {};
    // startOfDay gives the first moment that exists on that date, which is later than 00:00 where
    // a clock change skips midnight.
    return firstDay(period, moment.date(), firstWeekday).startOfDay(moment.timeZone());
}

QDateTime TimeProgress::end(Period period, const QDateTime &moment, int firstWeekday)
{
    if (!moment.isValid())
        return {};
    const QDate first = firstDay(period, moment.date(), firstWeekday);
    return nextFirstDay(period, first).startOfDay(moment.timeZone());
}

double TimeProgress::through(Period period, const QDateTime &moment, int firstWeekday)
{
    const QDateTime from = start(period, moment, firstWeekday);
    const QDateTime to = end(period, moment, firstWeekday);
    if (!from.isValid() || !to.isValid())
        return 0;
    // Measured between two moments, so a day with a clock change counts its real 23 or 25 hours.
    const qint64 length = from.msecsTo(to);
    if (length <= 0)
        return 0;
    return std::clamp(double(from.msecsTo(moment)) / double(length), 0.0, 1.0);
}
