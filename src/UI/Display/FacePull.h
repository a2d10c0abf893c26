#pragma once

#include "UI/Display/SwipeDetector.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

// The geometry of pulling the row of faces: the rubber band at its ends,
// the offset shown while pulled, and what a thrown drag asks for.
struct FacePull
{
    // A drag starts after this much movement.
    static constexpr double dragStart = 20;
    static constexpr double bandResistance = 3;
    // An upright pull moves a face with looks this share of the finger.
    static constexpr double uprightShare = 0.25;
    static constexpr double throwWidthShare = 0.25;
    static constexpr double throwHeightShare = 0.2;
    // Where a released drag would come to rest: the velocity carried on by
    // the usual scroll deceleration for this long.
    static constexpr double projectionSeconds = 0.5;

    // A sideways pull past either end of the row moves a third as far.
    static double resisted(double x, int index, int count);

    // The row's offset: the pull (the drag, else the lean) resisted or
    // scaled, less the pages before the current one.
    static QPointF offset(const QPointF &drag,
                          const QPointF &lean,
                          const QSizeF &page,
                          int index,
                          int count,
                          bool offersLooks);

    static QPointF predictedEnd(const QPointF &translation, const QPointF &velocityPerSecond);

    // The step a drag released with that predicted end translation asks for.
    static std::optional<SwipeDetector::Step> thrown(const QPointF &predicted, const QSizeF &page);
};
