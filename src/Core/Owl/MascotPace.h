#pragma once

#include "Core/Owl/MascotMood.h"

#include <optional>

// The owl moves at most 30 frames a second, and only frames that show
// something new are drawn: a calm owl shifts by less than half a pixel
// over most of its frames, so it costs a few frames a second, not thirty.
struct MascotPace
{
    static constexpr double FrameSeconds = 1.0 / 30;
    // The owl's picture is smoothly transformed, so half a pixel shows.
    static constexpr double PicturePixels = 0.5;
    // Text sits on whole pixels; the z's need a whole one to move.
    static constexpr double LetterPixels = 1.0;
    static constexpr int OpacitySteps = 32;
    // The z's rise and fade evenly, so they need no sample of every frame:
    // a step of theirs may move them this far and fade them this much.
    static constexpr double ZzzStepPixels = 1.25;
    static constexpr double ZzzFadeStep = 0.2;

    // Seconds between samples of a sleeping owl `pixels` wide: about a
    // tenth for the corner owl of a 1080p display, a frame for a big owl.
    static double zzzStep(double pixels);

    // Seconds from `seconds` to the first frame that looks different from
    // the one at `seconds`, for an owl drawn `pixels` device pixels wide
    // that moves in `moving` (none: it stands still) and shows its z's when
    // `zzz` (then sampled every zzzStep(pixels)). At least one frame, at
    // most `limit`.
    static double untilChange(std::optional<MascotMood> moving,
                              bool zzz,
                              double seconds,
                              double pixels,
                              double limit = 1.0);
    static bool looksAlike(
        std::optional<MascotMood> moving, bool zzz, double a, double b, double pixels);
};
