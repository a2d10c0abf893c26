#pragma once

#include <optional>

// The lid-angle sensor of a laptop, kept open between readings.
class LidSensor
{
public:
    virtual ~LidSensor() = default;
    // Finds the sensor and opens it; false when there is none to open.
    virtual bool open() = 0;
    virtual void close() = 0;
    // The angle in degrees from the opened sensor; none when the read fails.
    virtual std::optional<double> read() = 0;
};
