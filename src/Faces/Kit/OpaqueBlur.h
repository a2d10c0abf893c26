#pragma once

#include <cstdint>
#include <vector>

class QImage;

// A Gaussian-like blur (three box passes) whose edges repeat the border
// pixels instead of fading to transparent. The result is opaque.
struct OpaqueBlur
{
    static QImage apply(const QImage &image, double radiusPixels);

    // Working memory kept between calls, so blurring frame after frame of
    // the same size allocates nothing.
    struct Buffers
    {
        std::vector<std::uint32_t> a;
        std::vector<std::uint32_t> b;
        std::vector<std::uint32_t> sums;
    };
    // The same into result, which keeps its memory when it already has the
    // image's size and is not shared.
    static void apply(const QImage &image, double radiusPixels, Buffers &buffers, QImage &result);
};
