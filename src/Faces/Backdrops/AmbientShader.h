#pragma once

#include "Core/Look/RGB.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <span>

// The colour-effect functions of the ambient backdrops, computed on the CPU.
// Each one colours a reduced image of the view with the same arguments in
// the same order as the backdrop table gives them.
struct AmbientShader
{
    struct Arguments
    {
        QSizeF size;    // the whole view in points
        float time = 0; // shader seconds
        RGB accent;
        RGB secondary;
        float intensity = 1;          // 0.7 on light palettes
        float scale = 1;              // of the reduced image to the view
        std::span<const float> discs; // bokeh only
    };

    // Colours rows [firstRow, endRow) of the image. The image is the reduced
    // frame filled with the palette's background; pixel centres map back to
    // view points through the scale and the image's own pixel ratio.
    using Function = void (*)(
        const Arguments &, const RGB &background, QImage &image, int firstRow, int endRow);

    // Null for a name no backdrop uses.
    static Function named(const QString &function);
    // Whether the function covers every pixel; opaque images scale up
    // faster.
    static bool isOpaque(const QString &function);

    // A fresh image of pixelSize with the function applied; rows are shared
    // among threads when the image is large enough to be worth it.
    static QImage render(const QString &function,
                         const Arguments &arguments,
                         const RGB &background,
                         QSize pixelSize,
                         qreal pixelsPerPoint);
    // The same into an image kept from an earlier frame, which is made the
    // right size and format first; a frame of the same size allocates
    // nothing.
    static void render(const QString &function,
                       const Arguments &arguments,
                       const RGB &background,
                       QSize pixelSize,
                       qreal pixelsPerPoint,
                       QImage &image);
};
