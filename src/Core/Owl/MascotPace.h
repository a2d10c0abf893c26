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
    // The z's rise evenly, so they need no sample of every frame: one in
    // as many frames as keep each step of theirs within a pixel and this
    // much of their quickest fade.
    static constexpr double ZzzFadeStep = 1.0 / 8;

    // How many frames apart a sleeping owl `pixels` wide is sampled: 2 for
    // the corner owl of a 1080p display, 1 for a bigger owl.
    static int zzzFrames(double pixels);

    // Seconds from `seconds` to the first frame that looks different from
    // the one at `seconds`, for an owl drawn `pixels` device pixels wide
    // that moves in `moving` (none: it stands still) and shows its z's when
    // `zzz` (then only every zzzFrames(pixels)-th frame is looked at). At
    // least one frame, at most `limit`.
    static double untilChange(std::optional<MascotMood> moving,
                              bool zzz,
                              double seconds,
                              double pixels,
                              double limit = 1.0);
    static bool looksAlike(
        std::optional<MascotMood> moving, bool zzz, double a, double b, double pixels);
};
