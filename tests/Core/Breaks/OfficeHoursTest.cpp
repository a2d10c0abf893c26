/*
 * Checks whether a moment falls within office hours, given as a set of weekdays and a start and
 * end in minutes after midnight, and how that set is converted from and to a string of digits.
 * Weekdays count from 1 for Sunday to 7 for Saturday, so 2 to 6 are Monday to Friday.
 */
#include "Core/Breaks/OfficeHours.h"

#include <gtest/gtest.h>

// 2025-03-03 is a Monday.
static QDateTime at(int dayOfMonth, int hour, int minute)
{
    return QDateTime(QDate(2025, 3, dayOfMonth), QTime(hour, minute));
}

TEST(OfficeHours, windowsByDayAndMinute)
{
    const QSet<int> weekdays{2, 3, 4, 5, 6};
    struct Case
    {
        const char *name;
        OfficeHours hours;
        QDateTime moment;
        bool inside;
    };
    // 540 is 9 × 60, or 09:00, and 1080 is 18:00. The start is inside and the end is outside.
    const OfficeHours day{weekdays, 540, 1080};
    // From 22:00 to 06:00: an end before the start runs past midnight, and the early hours belong
    // to the day on which the window began.
    const OfficeHours night{weekdays, 1320, 360};
    const OfficeHours saturdayNight{{7}, 1320, 360};
    // Equal ends mean the whole calendar day, not 24 hours from 10:00, so Tuesday 00:00 is inside.
    const OfficeHours wholeDays{weekdays, 600, 600};
    const Case cases[] = {
        {"Monday 08:59", day, at(3, 8, 59), false},
        {"Monday 09:00", day, at(3, 9, 0), true},
        {"Monday 17:59", day, at(3, 17, 59), true},
        {"Monday 18:00", day, at(3, 18, 0), false},
        {"Saturday 10:00", day, at(8, 10, 0), false},
        {"Friday 23:00 at night", night, at(7, 23, 0), true},
        {"Saturday 03:00 belongs to Friday", night, at(8, 3, 0), true},
        {"Monday 03:00 belongs to Sunday", night, at(3, 3, 0), false},
        {"Monday 22:00", night, at(3, 22, 0), true},
        {"Saturday 22:00", night, at(8, 22, 0), false},
        {"Sunday 05:59 after Saturday", saturdayNight, at(9, 5, 59), true},
        {"Sunday 06:00 after Saturday", saturdayNight, at(9, 6, 0), false},
        {"equal ends: a whole weekday", wholeDays, at(4, 0, 0), true},
        {"equal ends: a whole weekend day", wholeDays, at(9, 12, 0), false},
        {"no office day", OfficeHours{{}, 540, 1080}, at(4, 10, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hours.contains(c.moment), c.inside);
    }
}

TEST(OfficeHours, daysFromDigits)
{
    EXPECT_EQ(OfficeHours::days("23456"), (QSet<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(OfficeHours::days(""), QSet<int>{});
    EXPECT_EQ(OfficeHours::days("abc"), QSet<int>{});
    // Characters other than 1 to 7 are skipped one by one, without rejecting the rest.
    EXPECT_EQ(OfficeHours::days("1 x8 7"), (QSet<int>{1, 7}));
    EXPECT_EQ(OfficeHours::days("2222"), QSet<int>{2});
    EXPECT_EQ(OfficeHours::digits({6, 2, 4}), "246");
    EXPECT_EQ(OfficeHours::weekday(QDate(2025, 3, 9)), 1); // Sunday
    EXPECT_EQ(OfficeHours::weekday(QDate(2025, 3, 3)), 2); // Monday
}
