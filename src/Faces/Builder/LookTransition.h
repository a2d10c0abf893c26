#pragma once

#include "Core/Time/Spring.h"

#include <QtGlobal>

// Where the old and the new look stand while a face changes its look. The
// new look rises from below after a step forward and drops from above after
// a step back; with reduced motion the two only cross-fade.
struct LookTransition
{
    static constexpr double FadeSeconds = 0.25;
    static constexpr Spring LookSpring{0.5, 0.82};

    // One look's place: its offset as a share of the frame's height (positive
    // is down) and its opacity.
    struct Layer
    {
        qreal offset = 0;
        qreal opacity = 1;
        friend bool operator==(const Layer &, const Layer &) = default;
    };

    Layer incoming;
    Layer outgoing{0, 0};
    bool finished = true;

    static LookTransition at(double seconds, int step, bool reduceMotion);
    // How long the change runs until it rests.
    static double duration(bool reduceMotion);

    friend bool operator==(const LookTransition &, const LookTransition &) = default;
};
