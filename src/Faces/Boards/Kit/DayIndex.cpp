#include "Faces/Boards/Kit/DayIndex.h"

int dayIndex(const QDate &date, int count)
{
    if (count < 1)
        return 0;
    const qint64 n = date.isValid() ? date.toJulianDay() : 0;
    return int(((n % count) + count) % count);
}
