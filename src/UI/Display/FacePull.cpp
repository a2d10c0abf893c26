/*
 * Pure geometry with no state of its own: one axis wins each pull or throw, sideways for faces and
 * upright for looks.
 */
#include "UI/Display/FacePull.h"

#include <cmath>

double FacePull::resisted(double x, int index, int count)
{
    const bool pastFirst = x > 0 && index == 0;
    const bool pastLast = x <= 0 && index == count - 1;
    // A pull of 90 to the right on the first face moves the row 30. With a single face both
    // directions resist.
    return pastFirst || pastLast ? x / bandResistance : x;
}

QPointF FacePull::offset(const QPointF &drag,
                         const QPointF &lean,
                         const QSizeF &page,
                         int index,
                         int count,
                         bool offersLooks)
{
    const QPointF pull = drag.isNull() ? lean : drag;
    double x = 0;
    double y = 0;
    // On a tie the pull counts as upright, so an exact diagonal never moves the row sideways.
    if (std::abs(pull.x()) > std::abs(pull.y()))
        x = resisted(pull.x(), index, count);
    else if (offersLooks)
        y = pull.y() * uprightShare;
    // On pages 800 wide, index 2 with a free pull of 90 gives 90 - 1600 = -1510.
    return {x - page.width() * index, y};
}

QPointF FacePull::predictedEnd(const QPointF &translation, const QPointF &velocityPerSecond)
{
    return translation + velocityPerSecond * projectionSeconds;
}

std::optional<SwipeDetector::Step> FacePull::thrown(const QPointF &predicted, const QSizeF &page)
{
    const double px = predicted.x();
    const double py = predicted.y();
    // On a page 1000 high an upright throw must be predicted to pass 200; upward asks for the next
    // look, and exactly 200 asks for nothing.
    if (std::abs(py) > std::abs(px)) {
        if (py < -page.height() * throwHeightShare)
            return SwipeDetector::Step::style(+1);
        if (py > page.height() * throwHeightShare)
            return SwipeDetector::Step::style(-1);
        return std::nullopt;
    }
    if (px < -page.width() * throwWidthShare)
        return SwipeDetector::Step::face(+1);
    if (px > page.width() * throwWidthShare)
        return SwipeDetector::Step::face(-1);
    return std::nullopt;
}
