#pragma once

#include "Core/Time/Spring.h"

// How an animated value travels from where it was to its new target: a
// spring, or the standard ease-in-out timing over a fixed time.
struct AnimationCurve
{
    enum class Kind { Spring, EaseInOut };

    Kind kind = Kind::EaseInOut;
    Spring spring;
    double seconds = 0.35;

    static AnimationCurve springy(double response, double dampingFraction)
    {
        return {Kind::Spring, Spring{response, dampingFraction}, 0};
    }
    static AnimationCurve easeInOut(double seconds) { return {Kind::EaseInOut, Spring{}, seconds}; }

    // 0 at the start, 1 at rest; a spring may pass 1 on its way.
    double progress(double elapsedSeconds) const;
    // After this the value counts as arrived.
    double durationSeconds() const;

    friend bool operator==(const AnimationCurve &, const AnimationCurve &) = default;
};
