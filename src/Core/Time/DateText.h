#pragma once

#include <QString>

#include <optional>

class QDate;
class QLocale;
class QTime;

// Every date and time text the application shows, from ICU's patterns and
// names for the locale. Weekday numbers run 1 = Sunday to 7 = Saturday
// everywhere in the application; Qt's 1 = Monday is converted only here.
class DateText final
{
public:
    enum class Width { Full, Short, Narrow };
    enum class Seconds { Hidden, Shown };

    // The hour cycle is decided by the caller (the clock settings).
    static QString time(const QTime &time,
                        const QLocale &locale,
                        bool twentyFour,
                        Seconds seconds = Seconds::Hidden);
    static QString weekdayName(int weekday, const QLocale &locale, Width width);
    static QString monthName(int month, const QLocale &locale, Width width);
    static QString longDate(const QDate &date, const QLocale &locale);
    // The date in the locale's best pattern for an ICU skeleton ("MMMMd").
    static QString date(const QDate &date, const QLocale &locale, const QString &skeleton);
    // The locale's pattern for a skeleton; "j" tells the preferred hour cycle.
    static QString bestPattern(const QString &skeleton, const QLocale &locale);
    // "Today", "Tomorrow", "Yesterday" and, where the language has a word
    // for them, the days two away; empty for any other day.
    static std::optional<QString> relativeDay(const QDate &day,
                                              const QDate &today,
                                              const QLocale &locale);
    // Days from today in words where the language has them ("Tomorrow"),
    // else in numbers ("In 3 days"), capitalised to start a line.
    static QString relativeDays(int days, const QLocale &locale);

    static int weekday(const QDate &date);
    static int firstWeekday(const QLocale &locale);
    static int toQtDayOfWeek(int weekday);
    static int fromQtDayOfWeek(int dayOfWeek);
};
