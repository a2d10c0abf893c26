/*
 * Turns the seconds since a look change into offsets and opacities for both looks, sliding on a
 * spring or only fading under reduced motion. at() keeps no state.
 */
#include "Faces/Builder/LookTransition.h"

#include "Faces/Kit/Easing.h"

#include <algorithm>

double LookTransition::duration(bool reduceMotion)
{
    return reduceMotion ? FadeSeconds : LookSpring.settlingSeconds();
}

LookTransition LookTransition::at(double seconds, int step, bool reduceMotion)
{
    if (seconds >= duration(reduceMotion))
        return {};
    LookTransition result;
    result.finished = false;
    if (reduceMotion) {
        const double p = Easing::easeInOut(std::max(0.0, seconds) / FadeSeconds);
        result.incoming = {0, p};
        result.outgoing = {0, 1 - p};
        return result;
    }
    const double p = LookSpring.progress(seconds);
    // Only the opacity is clamped: at p = 1.05 going forward, the incoming look sits 0.05 above
    // its place, fully opaque.
    const double opacity = std::clamp(p, 0.0, 1.0);
    // Forward: in from the bottom edge, out through the top; back: the reverse.
    const double direction = step >= 0 ? 1 : -1;
    result.incoming = {direction * (1 - p), opacity};
    result.outgoing = {-direction * p, 1 - opacity};
    return result;
}
