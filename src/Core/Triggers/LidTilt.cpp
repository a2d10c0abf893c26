#include "Core/Triggers/LidTilt.h"

#include <algorithm>

bool LidTilt::feed(std::optional<double> angle)
{
    if (!angle)
        return false;
    const double limit = std::max(threshold, minimumAngle);
    if (!armed) {
        // A lid already past the threshold when watching begins does not fire.
        armed = *angle < limit;
        return false;
    }
    if (*armed) {
        if (*angle < limit)
            return false;
        armed = false;
        return true;
    }
    if (*angle < limit - hysteresis)
        armed = true;
    return false;
}
