#include "UI/Kit/AnimationCurve.h"

#include <algorithm>

namespace {

// The cubic Bézier timing curve with control points (0.42, 0) and (0.58, 1).
double bezier(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double easeInOutAt(double x)
{
    constexpr double x1 = 0.42;
    constexpr double x2 = 0.58;
    // x(t) rises monotonically, so halving finds t to well below a pixel.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(x1, x2, mid) < x ? low : high) = mid;
    }
    return bezier(0, 1, (low + high) / 2);
}

} // namespace

double AnimationCurve::progress(double elapsedSeconds) const
{
    if (elapsedSeconds <= 0)
        return 0;
    if (elapsedSeconds >= durationSeconds())
        return 1;
    if (kind == Kind::Spring)
        return spring.progress(elapsedSeconds);
    return easeInOutAt(elapsedSeconds / seconds);
}

double AnimationCurve::durationSeconds() const
{
    return kind == Kind::Spring ? spring.settlingSeconds() : std::max(seconds, 0.0);
}
