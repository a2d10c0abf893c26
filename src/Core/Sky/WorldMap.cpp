/*
 * Supplies what a day and night map needs: a land grid unpacked from hexadecimal rows, the
 * coordinates of cell centres, the point beneath the sun, and a test of whether a point is lit. A
 * caller can take a cell's centre from rowLatitude and columnLongitude and pass it to isDay with
 * the result of subsolar.
 */
#include "Core/Sky/WorldMap.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

// Four columns a hexadecimal digit, most significant bit first.
constexpr const char *LandRows[WorldMap::Rows] = {
    "0000007e3e00000000000000", "00002977ffe0180000100000", "000037e0ffe0000101fc0700",
    "0001f6f83fc000022fffff00", "8fffbb563e000fe7ffffffff", "07ffff4e38301ffffffffffe",
    "0e7ffe1808007bffffffff9c", "000fff0f000233fffffff830", "0003ffdf80053ffffffffc20",
    "0003fffc0000fffffffff800", "0001fffe0000ff3ffffff800", "0001fff80003b61fffffe400",
    "0001fff000070dfffffe4400", "0000fff00002e03fffff1800", "00007fc00007f67fffff0000",
    "00003c200007fffbffff0000", "00001c00000fffbc3fff0000", "00000c90001fffff1e7c0000",
    "00000700000fffde0c708000", "000000c0000fffe808388000", "0000004c000ffffc08080000",
    "0000001f8007fff804000000", "0000001fc0001ff000320000", "0000001fe0003fe000161000",
    "0000003ffc001fe000108e80", "0000001ffe001fc000060400", "0000001ffc000fe000000000",
    "0000000ffc001fe000007208", "00000007f8001fc80000fe00", "00000007f8000f880001ff08",
    "00000007e0000f800003ff80", "00000007e0000f000001ff80", "00000007c000060000018f00",
    "000000078000000000000702", "0000000e0000000000000000", "000000060000000000000004",
    "0000000c0000000000000000", "0000000c0000000000000000", "000000060000000000000000",
    "000000000000000000000000",
};

// Any other character counts as 0, so it would turn into four cells of water.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

} // namespace

// The grid is unpacked once, on the first call, and then shared by reference.
const QList<QList<bool>> &WorldMap::land()
{
    static const QList<QList<bool>> grid = [] {
        QList<QList<bool>> rows;
        for (const char *text : LandRows) {
            QList<bool> row(Columns, false);
            // Stopping at the terminator leaves the remaining cells of a short row as water.
            for (int digit = 0; digit < Columns / 4 && text[digit] != '\0'; ++digit) {
                const int value = hexValue(text[digit]);
                // The highest bit is the westernmost cell: a digit 6, binary 0110, sets the middle
                // two of its four columns.
                for (int bit = 0; bit < 4; ++bit)
                    row[4 * digit + bit] = (value >> (3 - bit)) & 1;
            }
            rows.append(row);
        }
        return rows;
    }();
    return grid;
}

// The added half aims at the cell's centre: rows are 3.6 degrees high, so row 0 lies at 82.2 and
// row 39 at -58.2.
double WorldMap::rowLatitude(int row)
{
    return North - (row + 0.5) * Span / Rows;
}

// Columns are 3.75 degrees wide, running from -178.125 at column 0 to 178.125 at column 95.
double WorldMap::columnLongitude(int column)
{
    return (column + 0.5) * 360.0 / Columns - 180;
}

// An invalid moment is treated as midnight on the first day of the year. The sun moves 15 degrees
// west an hour: 06:00 UTC gives longitude 90, noon 0 and midnight 180.
WorldMap::Point WorldMap::subsolar(const QDateTime &moment)
{
    const QDateTime utc = moment.toTimeZone(QTimeZone::utc());
    const int n = utc.isValid() ? utc.date().dayOfYear() : 1;
    const QTime time = utc.isValid() ? utc.time() : QTime(0, 0);
    return {-23.44 * std::cos(2 * std::numbers::pi * (n + 10) / 365.0),
            (12 - (time.hour() + time.minute() / 60.0)) * 15};
}

bool WorldMap::isDay(const Point &point, const Point &sun)
{
    // This is the sine of the sun's height above the horizon. The cosine of the longitude
    // difference repeats every 360 degrees, so points either side of the date line need no special
    // case.
    const double value = std::sin(radians(point.latitude)) * std::sin(radians(sun.latitude))
                         + std::cos(radians(point.latitude)) * std::cos(radians(sun.latitude))
                               * std::cos(radians(point.longitude - sun.longitude));
    // A point on the terminator is night; rounding must not tip it to day.
    return value > 1e-12;
}
