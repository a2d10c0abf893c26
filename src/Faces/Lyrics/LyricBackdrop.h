#pragma once

#include "Core/Look/Theme.h"
#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSizeF>

#include <optional>

class QPainter;
class Upscale;

// The still picture behind the lyric looks: the artwork blurred, lifted and
// veiled to full screen, or an accent glow without artwork; a monochrome wash
// at night. Painted once per recipe, off the main thread.
class LyricBackdrop
{
public:
    struct Recipe
    {
        std::optional<QByteArray> art;
        bool dark = false; // spotlight and stardust
        Theme theme;
        QSizeF size;

        // The cover by its buffer first: asked on every frame.
        bool operator==(const Recipe &other) const
        {
            return dark == other.dark && theme == other.theme && size == other.size
                   && sameArtwork(art, other.art);
        }
    };

    // A pure function of the recipe, at half the recipe's size; safe on any
    // thread.
    static QImage paint(const Recipe &recipe);
    // Lays a painted picture over `whole`, scaled up smoothly.
    static void lay(QPainter &painter, const QRectF &whole, const QImage &picture, Upscale &scale);

    // The picture for the recipe: a kept one at once, else the last one while
    // a new paint runs; the very first is painted at once. `ready` says
    // whether a paint is still running, so the owner asks again.
    QImage picture(const Recipe &recipe);
    // Drops the pictures kept for any stage.
    static void forgetKept();
    bool painting() const { return m_running.isValid() && !m_running.isFinished(); }

    // The darkening that brings the brightest cell down to the target.
    static double veilAlpha(double brightest, bool dark, bool night);
    // How much dark art is lifted: 0 from a mean luminance of 0.22 up.
    static double lift(double meanLuminance);

private:
    QImage m_last;
    std::optional<Recipe> m_runningRecipe;
    QFuture<QImage> m_running;
};
