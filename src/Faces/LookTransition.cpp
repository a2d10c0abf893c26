/*
 * Works out where two looks stand, and how opaque they are, while one replaces the other. at turns
 * elapsed seconds into both: a damped spring slides and cross-fades them, or with reduced motion
 * an eased fade swaps them in place. Once duration is reached, at returns a default
 * LookTransition.
 */
#include "Faces/LookTransition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

static constexpr double s_omega = 2 * std::numbers::pi / LookTransition::SpringResponseSeconds;
// Close enough to rest that nothing moves by a visible amount any more.
static constexpr double s_restTolerance = 1e-3;

double LookTransition::springProgress(double seconds)
{
    if (seconds <= 0)
        return 0;
    // Closed form of an underdamped spring: the damping must stay between 0 and 1, or damped is no
    // positive number to divide by.
    const double zeta = SpringDamping;
    const double damped = s_omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * s_omega * seconds);
    return 1
           - decay
                 * (std::cos(damped * seconds)
                    + zeta * s_omega / damped * std::sin(damped * seconds));
}

double LookTransition::easeInOut(double fraction)
{
    // The standard ease-in-out curve, cubic Bézier (0.42, 0) (0.58, 1), solved for x.
    const double x = std::clamp(fraction, 0.0, 1.0);
    const auto bezier = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    // x rises steadily with t, so halving the interval 40 times pins t down.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(0.42, 0.58, mid) < x ? lo : hi) = mid;
    }
    return bezier(0, 1, (lo + hi) / 2);
}

double LookTransition::duration(bool reduceMotion)
{
    if (reduceMotion)
        return FadeSeconds;
    // The swing's envelope is exp(-zeta * omega * t) / sqrt(1 - zeta * zeta); solved for the time
    // at which it has shrunk to the tolerance.
    const double zeta = SpringDamping;
    return std::log(1 / (s_restTolerance * std::sqrt(1 - zeta * zeta))) / (zeta * s_omega);
}

LookTransition LookTransition::at(double seconds, int step, bool reduceMotion)
{
    if (seconds >= duration(reduceMotion))
        return {};
    LookTransition result;
    result.finished = false;
    if (reduceMotion) {
        const double p = easeInOut(std::max(0.0, seconds) / FadeSeconds);
        result.incoming = {0, p};
        result.outgoing = {0, 1 - p};
        return result;
    }
    const double p = springProgress(seconds);
    const double opacity = std::clamp(p, 0.0, 1.0);
    // Forward: in from the bottom edge, out through the top; back: the reverse.
    const double direction = step >= 0 ? 1 : -1;
    // The spring may overshoot, so opacity is clamped but offsets are not: forward at p = 1.05,
    // incoming is at -0.05 and outgoing at -1.05, still exactly 1 apart.
    result.incoming = {direction * (1 - p), opacity};
    result.outgoing = {-direction * p, 1 - opacity};
    return result;
}
