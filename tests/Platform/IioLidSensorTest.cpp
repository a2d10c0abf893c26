/*
 * Checks that a lid sensor finds its angle channel in prepared device trees and gives the angle in
 * degrees. open() tells whether there is a channel, and read() gives values from then until
 * close().
 */
#include "Platform/Linux/IioLidSensor.h"

#include <gtest/gtest.h>

static const QString s_trees = QStringLiteral(VELMARCH_TEST_DATA "/iio/");

TEST(IioLidSensor, probeFindsTheAngleChannelOfAHingeOrLidSensor)
{
    struct Case
    {
        const char *name;
        QString tree;
        std::optional<double> degrees;
    };
    const Case cases[] = {
        {"a hinge sensor in radians after scale and offset, past one without a channel",
         "hinge",
         120},
        {"a lid-angle sensor in whole degrees", "lid", 95},
        {"only other sensors", "none", std::nullopt},
        {"no IIO devices at all", "missing", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IioLidSensor sensor(s_trees + c.tree);
        // Compared both ways, so a tree without a fitting sensor fails the test if open()
        // succeeds.
        ASSERT_EQ(sensor.open(), c.degrees.has_value());
        const std::optional<double> first = sensor.read();
        ASSERT_EQ(first.has_value(), c.degrees.has_value());
        if (!first)
            continue;
        EXPECT_NEAR(*first, *c.degrees, 0.01);
        // The device stays open: a second reading rereads the same attribute.
        EXPECT_NEAR(sensor.read().value_or(-1), *c.degrees, 0.01);
        sensor.close();
        EXPECT_EQ(sensor.read(), std::nullopt);
    }
}

TEST(IioLidSensor, rawTextThatIsNoNumberGivesNoReading)
{
    // Only the attribute name is set, so scale and offset keep their defaults and 131 stays 131.
    const IioLidSensor::Channel degrees{"in_angl_raw"};
    EXPECT_EQ(IioLidSensor::degrees("131\n", degrees), 131);
    EXPECT_EQ(IioLidSensor::degrees("", degrees), std::nullopt);
    // Number parsers commonly accept "nan", so it takes a check beyond a successful parse to
    // refuse it.
    EXPECT_EQ(IioLidSensor::degrees("nan", degrees), std::nullopt);
    EXPECT_EQ(IioLidSensor::degrees("12a", degrees), std::nullopt);
}
