/*
 * Computes the owl's pose from mood and time alone, with sine waves and no stored state, so the
 * same inputs give the same pose.
 */
#include "Core/Owl/MascotMotion.h"

#include <cmath>
#include <numbers>

MascotMotion MascotMotion::at(std::optional<MascotMood> mood, double seconds)
{
    if (!mood)
        return {};
    // Dividing by p gives a period of p seconds: b / 3.4 repeats every 3.4 s, 2 * b every half
    // second.
    const double b = 2 * std::numbers::pi * seconds;
    switch (*mood) {
    case MascotMood::Idle:
        return {0.018 * std::sin(b / 3.4), 0, 0};
    case MascotMood::Working: {
        const double g = std::sin(2 * b);
        return {0.01 * g, 0, 0.008 * std::abs(g)};
    }
    case MascotMood::NeedsYou: {
        const double s = std::sin(b / 0.7);
        return {0, 5 * s, 0.01 * std::abs(s)};
    }
    case MascotMood::Celebrating: {
        const double s = std::sin(b / 1.4);
        return {0, 3 * s, 0.09 * std::abs(s)};
    }
    case MascotMood::Sleeping:
        return {0.022 * std::sin(b / 4.5), 2 * std::sin(b / 9), 0};
    case MascotMood::Stretching:
        // Shifted to run from 0 to 0.035, never below rest.
        return {0.035 * (0.5 * std::sin(b / 3) + 0.5), 0, 0};
    }
    return {};
}
