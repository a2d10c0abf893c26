/*
 * Turns a share of elapsed time into a share of progress: the named curves only pass their control
 * points to cubicBezier, which solves the curve's x for its parameter and returns y there.
 */
#include "Faces/Kit/Easing.h"

#include <algorithm>

double Easing::easeInOut(double fraction)
{
    return cubicBezier(0.42, 0, 0.58, 1, fraction);
}

double Easing::easeIn(double fraction)
{
    return cubicBezier(0.42, 0, 1, 1, fraction);
}

double Easing::easeOut(double fraction)
{
    return cubicBezier(0, 0, 0.58, 1, fraction);
}

double Easing::cubicBezier(double x1, double y1, double x2, double y2, double fraction)
{
    const double x = std::clamp(fraction, 0.0, 1.0);
    const auto bezier = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) rises monotonically, so halving finds t for the given x.
    double lo = 0;
    double hi = 1;
    // Forty halvings narrow t to about 1e-12 of its range, with no slope to divide by where the
    // curve is flat.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return bezier(y1, y2, (lo + hi) / 2);
}
