#pragma once

class QImage;

// A Gaussian-like blur (three box passes) whose edges repeat the border
// pixels instead of fading to transparent. The result is opaque.
struct OpaqueBlur
{
    static QImage apply(const QImage &image, double radiusPixels);
};
