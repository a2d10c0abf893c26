#pragma once

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QSizeF>

#include <array>

class QDate;
class QPainter;
struct Theme;

// The small month calendar of the day widgets: weekday letters from the
// locale's first weekday over one row per week, the day of a date marked.
class MonthGrid final
{
public:
    // Seven day numbers a row; 0 is a blank cell.
    using Week = std::array<int, 7>;

    // firstWeekday: 1 = Sunday. An invalid date gives no rows.
    static QList<Week> weeks(const QDate &date, int firstWeekday);
    // 7 cells wide, a header row and one row per week tall.
    static QSizeF size(const QDate &date, const QLocale &locale, qreal cell);
    static void paint(QPainter &painter,
                      const QPointF &topLeft,
                      const QDate &date,
                      qreal cell,
                      const Theme &theme,
                      const QLocale &locale = QLocale());
};
