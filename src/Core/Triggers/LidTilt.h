#pragma once

#include <optional>

// Decides when a lid rising past the threshold should open the display; the
// hysteresis keeps a lid hovering at the threshold from firing again and again.
struct LidTilt
{
    double threshold = 130; // degrees
    double hysteresis = 5;
    double minimumAngle = 30;
    std::optional<bool> armed; // none until the first reading

    // One reading in degrees (none: the sensor gave nothing); true: fire now.
    bool feed(std::optional<double> angle);

    friend bool operator==(const LidTilt &, const LidTilt &) = default;
};
