#pragma once

#include <QDate>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;
struct Theme;

// The month calendar of the Bedside look: the month's name, the weekday
// letters from the locale's first weekday, and the days with today marked.
class BedsideMonth final
{
public:
    struct Grid
    {
        int lead = 0; // empty cells before day 1
        int days = 0;
        int today = 0;
        int rows = 0;
        // Weekdays of the columns, 1 = Sunday.
        std::array<int, 7> weekdays{};

        friend bool operator==(const Grid &, const Grid &) = default;
    };

    enum class Shade { Past, Today, Future, Empty };

    // firstWeekday: 1 = Sunday. An invalid date gives an empty grid.
    static Grid grid(const QDate &date, int firstWeekday);
    static Shade shade(const Grid &grid, int row, int column);
    // The rect of a day's cell when the calendar is centred in the area.
    static QRectF cellRect(const Grid &grid, const QRectF &area, qreal side, int row, int column);

    static void paint(
        QPainter &painter, const QRectF &area, qreal side, const QDate &date, const Theme &theme);
};
