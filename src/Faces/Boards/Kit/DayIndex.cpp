#include "Faces/Boards/Kit/DayIndex.h"

// The Julian day before 1 January of the year 1 in the Gregorian calendar.
static constexpr qint64 DayBeforeCommonEra = 1721425;

int dayIndex(const QDate &date, int count)
{
    if (count < 1)
        return 0;
    const qint64 n = date.isValid() ? date.toJulianDay() - DayBeforeCommonEra : 0;
    return int(((n % count) + count) % count);
}
