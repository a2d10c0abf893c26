#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

class Defaults;

// The user's office hours: weekdays (1 = Sunday … 7 = Saturday) and a daily
// window in minutes after midnight that may run past midnight; the early
// hours then belong to the day the window opened.
struct OfficeHours
{
    QSet<int> weekdays{2, 3, 4, 5, 6};
    int start = 540;
    int end = 1080;

    static OfficeHours read(const Defaults &defaults);
    // Every digit 1 to 7 in the text; anything else is ignored.
    static QSet<int> days(const QString &digits);
    // The days as ascending digits with nothing between them.
    static QString digits(const QSet<int> &days);
    // 1 = Sunday … 7 = Saturday for a Qt day of the week (1 = Monday).
    static int weekday(const QDate &date);

    // In the moment's own time zone.
    bool contains(const QDateTime &moment) const;

    friend bool operator==(const OfficeHours &, const OfficeHours &) = default;
};
