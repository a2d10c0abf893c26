/*
 * Evaluates animation curves directly from elapsed time or a share of it, keeping no state between
 * calls. The two spring functions share omega() and the same damping clamp, so the settling time
 * belongs to the very curve that spring() draws.
 */
#include "Faces/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

static constexpr double s_restTolerance = 1e-3;

static double omega(double responseSeconds)
{
    return 2 * std::numbers::pi / std::max(responseSeconds, 1e-6);
}

double Easing::spring(double seconds, double responseSeconds, double dampingFraction)
{
    if (seconds <= 0)
        return 0;
    const double w = omega(responseSeconds);
    // Staying below 1 keeps `damped` above zero, which the sine term divides by.
    const double zeta = std::clamp(dampingFraction, 0.01, 0.999);
    const double damped = w * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * w * seconds);
    return 1
           - decay * (std::cos(damped * seconds) + zeta * w / damped * std::sin(damped * seconds));
}

double Easing::springSettlingSeconds(double responseSeconds, double dampingFraction)
{
    const double zeta = std::clamp(dampingFraction, 0.01, 0.999);
    // The swing is bounded by exp(-zeta * w * t) / sqrt(1 - zeta * zeta); this is the time at
    // which that bound falls to s_restTolerance.
    return std::log(1 / (s_restTolerance * std::sqrt(1 - zeta * zeta)))
           / (zeta * omega(responseSeconds));
}

double Easing::easeInOut(double fraction)
{
    const double x = std::clamp(fraction, 0.0, 1.0);
    const auto bezier = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) rises monotonically, so halving finds t for the given x.
    double lo = 0;
    double hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(0.42, 0.58, mid) < x ? lo : hi) = mid;
    }
    return bezier(0, 1, (lo + hi) / 2);
}
