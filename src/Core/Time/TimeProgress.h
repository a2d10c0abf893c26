#pragma once

class QDateTime;

// How much of the calendar day, week, month or year around a moment has
// passed, in the moment's own zone: 0 at its start, below 1 within it.
struct TimeProgress
{
    enum class Period { Day, Week, Month, Year };

    // firstWeekday: 1 = Sunday … 7 = Saturday, for the week.
    static double through(Period period, const QDateTime &moment, int firstWeekday);
    // The start of the period and the start of the next one; invalid dates
    // when the moment is invalid.
    static QDateTime start(Period period, const QDateTime &moment, int firstWeekday);
    static QDateTime end(Period period, const QDateTime &moment, int firstWeekday);
};
