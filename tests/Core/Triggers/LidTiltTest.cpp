/*
 * Feeds lists of lid angles to a fresh LidTilt and compares the indexes at which it fires. A
 * reading at or above the threshold fires only if an earlier one armed the tilt, and a further
 * shot needs a drop to more than 5 degrees below the threshold.
 */
#include "Core/Triggers/LidTilt.h"

#include <QList>

#include <gtest/gtest.h>

TEST(LidTilt, firesOnceEachTimeTheLidRisesPastTheThreshold)
{
    struct Case
    {
        const char *name;
        double threshold;
        QList<std::optional<double>> readings;
        QList<int> fires; // indexes of the readings that fire
    };
    // With threshold 130 the re-arming line is 125: 131 fires, 128 and the second 131 do not, 124
    // re-arms and 130 fires at index 6.
    const Case cases[] = {
        {"rise, hover, fall below the hysteresis, rise again",
         130,
         {100, 110, 131, 128, 131, 124, 130},
         {2, 6}},
        {"the threshold never goes below 30", 20, {10, 25, 29, 30}, {3}},
        {"already past the threshold when watching begins", 130, {140, 135, 126, 130, 124, 130}, {5}},
        {"exactly at the re-arming line does not re-arm", 130, {100, 130, 125, 130}, {1}},
        {"missing readings change nothing",
         130,
         {std::nullopt, 100, std::nullopt, 131, std::nullopt, 120, std::nullopt, 130},
         {3, 7}},
        {"the first reading only arms", 130, {135}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LidTilt tilt{c.threshold};
        QList<int> fired;
        for (int i = 0; i < c.readings.size(); ++i) {
            if (tilt.feed(c.readings.at(i)))
                fired << i;
        }
        EXPECT_EQ(fired, c.fires);
    }
}
