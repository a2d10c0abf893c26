/*
 * Loads the office days and the daily window from the settings and decides whether a moment falls
 * inside them. Days are stored as a string of digits, which days and digits convert to a set and
 * back.
 */
#include "Core/Breaks/OfficeHours.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"

#include <algorithm>

static constexpr int MinutesPerDay = 24 * 60;

// Stored minutes are whole numbers of the day; anything else is pulled in.
static int minutesOfDay(qint64 stored)
{
    return int(std::clamp<qint64>(stored, 0, MinutesPerDay - 1));
}

OfficeHours OfficeHours::read(const Defaults &defaults)
{
    OfficeHours hours;
    hours.weekdays = days(defaults.string(BreakSettings::OfficeDays));
    hours.start = minutesOfDay(defaults.integer(BreakSettings::OfficeStart));
    hours.end = minutesOfDay(defaults.integer(BreakSettings::OfficeEnd));
    return hours;
}

QSet<int> OfficeHours::days(const QString &digits)
{
    QSet<int> result;
    for (const QChar c : digits) {
        const int value = c.digitValue();
        if (value >= 1 && value <= 7)
            result.insert(value);
    }
    return result;
}

QString OfficeHours::digits(const QSet<int> &days)
{
    QList<int> sorted(days.begin(), days.end());
    std::sort(sorted.begin(), sorted.end());
    QString text;
    for (int day : sorted) {
        if (day >= 1 && day <= 7)
            text.append(QChar(u'0' + day));
    }
    return text;
}

int OfficeHours::weekday(const QDate &date)
{
    // Qt's Monday, 1, becomes 2, and its Sunday, 7, becomes 7 % 7 + 1 = 1.
    return date.dayOfWeek() % 7 + 1;
}

bool OfficeHours::contains(const QDateTime &moment) const
{
    const int day = moment.isValid() ? weekday(moment.date()) : 1;
    const QTime time = moment.time();
    const int m = time.isValid() ? time.hour() * 60 + time.minute() : 0;
    // Equal ends mean the whole day, not an empty window.
    if (start == end)
        return weekdays.contains(day);
    if (start < end)
        return weekdays.contains(day) && start <= m && m < end;
    if (weekdays.contains(day) && m >= start)
        return true;
    // Past midnight the day before decides: with 1320 to 360 and Monday (2) chosen, Tuesday 02:00
    // is minute 120, below 360, and its previous day is 2, so it is inside.
    const int previous = day == 1 ? 7 : day - 1;
    return m < end && weekdays.contains(previous);
}
