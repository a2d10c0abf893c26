#pragma once

class QImage;

// A Gaussian-like blur (three box passes) of a premultiplied image whose
// edges fade to transparent: glows and soft shadows. Callers blur small
// images and scale them up.
struct SoftBlur
{
    static void apply(QImage &image, double radiusPixels);
    // The same for a layer's coverage alone, a byte a pixel: a quarter of
    // the work for a layer of one colour.
    static void applyAlpha(QImage &alpha, double radiusPixels);
};
