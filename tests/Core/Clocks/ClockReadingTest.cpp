/*
 * Turns a moment, an hour format and a time zone into hour, minute and second strings, and joins
 * them into the text shown. The cases pin the hour padding and the zone conversion.
 */
#include "Core/Clocks/ClockReading.h"
#include "Support/QtPrinters.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

// GoogleTest finds this overload by its argument type and prints a failed comparison with it.
// Seconds are included so that readings that differ only there can be told apart.
inline void PrintTo(const ClockReading &value, std::ostream *os)
{
    *os << value.text(true).toStdString();
}

TEST(ClockReading, hourRule)
{
    struct Case
    {
        const char *name;
        QTime time;
        bool twentyFour;
        ClockReading expected;
    };
    const Case cases[] = {
        {"midnight on a 12-hour clock is 12", {0, 5, 9}, false, {"12", "05", "09"}},
        {"midnight on a 24-hour clock is 00", {0, 5, 9}, true, {"00", "05", "09"}},
        {"afternoon hours are not padded", {13, 0, 0}, false, {"1", "00", "00"}},
        {"noon stays 12", {12, 30, 0}, false, {"12", "30", "00"}},
        {"late evening on 24 hours", {23, 59, 59}, true, {"23", "59", "59"}},
    };
    const QTimeZone utc = QTimeZone::utc();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The moment is both built and read in UTC, so the machine's own zone has no effect on the
        // expected hour.
        EXPECT_EQ(ClockReading::at(QDateTime(QDate(2024, 3, 1), c.time, utc), c.twentyFour, utc),
                  c.expected);
    }
    EXPECT_EQ((ClockReading{"1", "00", "07"}.text(false)), "1:00");
    EXPECT_EQ((ClockReading{"1", "00", "07"}.text(true)), "1:00:07");
}

TEST(ClockReading, zoneDecidesTheLocalTime)
{
    // 23:30 UTC is already the next morning at +05:30; ignoring the zone would show 23.
    const QDateTime instant(QDate(2024, 3, 1), QTime(23, 30), QTimeZone::utc());
    // The offset is 19800 seconds; 23:30 plus 5:30 is 29:00, which is 05:00 on the next day.
    EXPECT_EQ(ClockReading::at(instant, true, QTimeZone(5 * 3600 + 30 * 60)).text(false), "05:00");
}
