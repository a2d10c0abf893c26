/*
 * Checks the moon's name, lit share and days to the next full and new moon for given ages, then
 * the age worked out from a date. Ages are days since new moon, from 0 up to one synodic month.
 */
#include "Core/Sky/MoonPhase.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(MoonPhase, namesLightAndNextMoons)
{
    constexpr double P = MoonPhase::SynodicMonth;
    struct Case
    {
        double age;
        const char *name;
        int lit;
        double toFull;
        double toNew;
    };
    // New Moon covers both ends of the month: 27.7 and ages below P / 16, about 1.85 days. Exactly
    // at P / 2 the next full moon is a whole month off; after it the count runs to 1.5 * P, so age
    // 20 gives 44.30 - 20 = 24.30 days.
    const Case cases[] = {
        {0, "New Moon", 0, P / 2, P},
        {10, "Waxing Gibbous", 76, P / 2 - 10, P - 10},
        {P / 2, "Full Moon", 100, P, P / 2},
        {P / 2 - 1e-6, "Full Moon", 100, 1e-6, P / 2 + 1e-6},
        {27.7, "New Moon", 4, 1.5 * P - 27.7, P - 27.7},
        {P / 16 - 1e-9, "New Moon", 4, P / 2 - P / 16, P - P / 16},
        {P / 16, "Waxing Crescent", 4, P / 2 - P / 16, P - P / 16},
        {20, "Waning Gibbous", 72, 1.5 * P - 20, P - 20},
        {22, "Last Quarter", 52, 1.5 * P - 22, P - 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        const MoonPhase phase{c.age};
        EXPECT_EQ(phase.name(), QString::fromUtf8(c.name));
        EXPECT_EQ(phase.litPercent(), c.lit);
        EXPECT_NEAR(phase.daysToFull(), c.toFull, 1e-6);
        EXPECT_NEAR(phase.daysToNew(), c.toNew, 1e-6);
    }
}

TEST(MoonPhase, agesDatesOnBothSidesOfTheReference)
{
    const MoonPhase newYear = MoonPhase::at(
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_NEAR(newYear.age, 11.92, 0.01);
    EXPECT_EQ(newYear.name(), u"Waxing Gibbous");
    const MoonPhase before = MoonPhase::at(
        QDateTime(QDate(1999, 12, 1), QTime(0, 0), QTimeZone::utc()));
    // A date before the reference gives a negative span, which has to be wrapped into the month.
    EXPECT_GE(before.age, 0);
    EXPECT_LT(before.age, MoonPhase::SynodicMonth);
}
