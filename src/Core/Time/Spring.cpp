/*
 * Computes a damped spring's position and settling time straight from the elapsed time, keeping no
 * state between calls; response must be non-zero because both divide by it.
 */
#include "Core/Time/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double Spring::progress(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    // At zeta 1 the damped frequency is 0 and the general formula below would divide by it, so the
    // limit form is used.
    if (zeta >= 1)
        return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1
           - decay
                 * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double Spring::settlingSeconds() const
{
    const double omega = 2 * std::numbers::pi / response;
    // The floor of 0.05 keeps the division by zeta finite; an undamped spring would never settle.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // Solves for the decay envelope, whose amplitude is 1 / sqrt(1 - zeta²), to fall to 0.001.
    if (zeta < 1)
        return std::log(1000.0 / std::sqrt(1 - zeta * zeta)) / (zeta * omega);
    // Critically damped: the linear term has no closed inverse, so walk to it.
    double seconds = std::log(1000.0) / omega;
    while (std::exp(-omega * seconds) * (1 + omega * seconds) > 1e-3)
        seconds += 0.001;
    return seconds;
}
