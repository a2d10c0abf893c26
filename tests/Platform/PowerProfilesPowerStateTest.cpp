#include "Platform/Linux/PowerProfilesPowerState.h"

#include <gtest/gtest.h>

TEST(PowerProfilesPowerState, onlyThePowerSaverProfileIsLowPower)
{
    struct Case
    {
        const char *name;
        QVariant profile;
        bool lowPower;
    };
    const Case cases[] = {
        {"power saver", QString("power-saver"), true},
        {"balanced", QString("balanced"), false},
        {"performance", QString("performance"), false},
        {"missing", QVariant(), false},
        {"not text", QVariant(1), false},
        {"case matters", QString("Power-Saver"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PowerProfilesPowerState::isPowerSaver(c.profile), c.lowPower);
    }
}
