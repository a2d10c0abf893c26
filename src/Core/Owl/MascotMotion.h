#pragma once

#include "Core/Owl/MascotMood.h"

#include <optional>

// The owl's procedural movement when it has no animation of its own: a
// stretch, a tilt and a lift at a time.
struct MascotMotion
{
    double stretch = 0;     // scales up by 1 + stretch and across by 1 - 0.4 × stretch
    double tiltDegrees = 0; // about the bottom centre
    double lift = 0;        // a fraction of the owl's side

    // No mood holds the owl still.
    static MascotMotion at(std::optional<MascotMood> mood, double seconds);

    double scaleAcross() const { return 1 - 0.4 * stretch; }
    double scaleUp() const { return 1 + stretch; }

    friend bool operator==(const MascotMotion &, const MascotMotion &) = default;
};
