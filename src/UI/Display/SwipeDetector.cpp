/*
 * Sums a gesture's travel and fires one step when it goes far enough along one axis; until then
 * lean() gives the pull along the leading axis.
 */
#include "UI/Display/SwipeDetector.h"

#include <cmath>

std::optional<SwipeDetector::Step> SwipeDetector::feed(bool began, double dx, double dy)
{
    if (began) {
        travelX = dx;
        travelY = dy;
        fired = false;
    } else {
        travelX += dx;
        travelY += dy;
        if (fired)
            return std::nullopt;
    }

    const double sideways = std::abs(travelX);
    const double upright = std::abs(travelY);
    if (sideways > faceTravel && sideways > upright) {
        fired = true;
        return Step::face(travelX < 0 ? +1 : -1);
    }
    // Slanted pulls wait: 50 across and 70 down fires nothing, as 70 is short of 1.5 * 50.
    if (upright > styleTravel && upright > uprightDominance * sideways) {
        fired = true;
        return Step::style(travelY < 0 ? +1 : -1);
    }
    return std::nullopt;
}

QPointF SwipeDetector::lean() const
{
    if (fired)
        return {};
    if (std::abs(travelX) > std::abs(travelY))
        return {travelX, 0};
    if (std::abs(travelY) > uprightDominance * std::abs(travelX))
        return {0, travelY};
    return {};
}
