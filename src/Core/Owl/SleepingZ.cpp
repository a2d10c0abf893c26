#include "Core/Owl/SleepingZ.h"

#include <cmath>

static double fraction(double x)
{
    return x - std::floor(x);
}

std::array<SleepingZ, 3> SleepingZ::at(double seconds)
{
    std::array<SleepingZ, 3> letters;
    for (int i = 0; i < 3; ++i) {
        const double p = fraction(seconds / RiseSeconds + i / 3.0);
        // Fades in over the first 15 % of the rise, then out over the rest.
        const double opacity = p < 0.15 ? p / 0.15 : 1 - (p - 0.15) / 0.85;
        letters[i] = {p, 0.1 + 0.07 * p, opacity, QPointF(0.34 + 0.14 * p, 0.3 + 0.28 * p)};
    }
    return letters;
}
