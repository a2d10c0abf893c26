#pragma once

#include "Core/Look/Theme.h"
#include "Faces/Kit/Upscale.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>

#include <array>
#include <optional>

class QPainter;

// The background of the picture looks: a slowly drifting mesh of the
// artwork's four colours under a faint blurred copy of the artwork and a
// dark diagonal veil. Everything is composed small and scaled up once.
class ArtBackdrop final
{
public:
    static constexpr int FramesPerSecond = 15;
    // Under a turning record or disc the drift steps three times a second:
    // a step then moves a colour by a level on a photograph and by three at
    // most on stark artwork, as at five, and the frames between repaint
    // only what turns.
    static constexpr int TurningFramesPerSecond = 3;
    // At night the backdrop lies at 35 % over what is below, dimmed: a step
    // a second moves its colours on screen no more than three do by day.
    static constexpr int NightTurningFramesPerSecond = 1;
    // Beside a still cover it steps five times a second: a step then moves
    // a colour by a level on a photograph and by two at most on stark
    // artwork, as at fifteen, and only what a step changes is repainted.
    static constexpr int StillFramesPerSecond = 5;
    static constexpr double BlendSeconds = 1.5;

    // t in seconds; 0 draws the resting shape. `now` in seconds, moving or
    // not: a new artwork's colours blend in over 1.5 s from when it is first
    // drawn. The mesh steps `framesPerSecond` times a second.
    void paint(QPainter &painter,
               const QRectF &bounds,
               const std::optional<QByteArray> &art,
               double t,
               const Theme &theme,
               double now = 0,
               int framesPerSecond = FramesPerSecond);
    // Where a paint with these arguments would change the picture the last
    // paint left in `bounds`, whose backdrop frame held `shownT`: the parts
    // of the screen fed by the small picture's changed pixels, empty when
    // the step shows the same. None when anything may change: nothing or
    // another size painted, another palette or artwork, or a blend. The
    // picture composed for it is kept for the paint.
    std::optional<QRegion> changes(const QRectF &bounds,
                                   const std::optional<QByteArray> &art,
                                   double shownT,
                                   double t,
                                   const Theme &theme,
                                   double now,
                                   int framesPerSecond);
    // The start of the mesh's step that holds t.
    static double step(double t, int framesPerSecond);
    // Whether a new artwork is still blending in at `now`.
    bool isBlending(double now) const;
    // New artwork then shows at once.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

    // The mesh's nine colours and points for the palette at t (row order).
    struct Mesh
    {
        std::array<QPointF, 9> points;
        std::array<RGB, 9> colors;
    };
    static Mesh mesh(const std::array<RGB, 4> &palette, double t);
    static std::array<RGB, 4> fallback(const Theme &theme);
    // Colours mixed in the perceptual (Oklab) space.
    static RGB mix(const RGB &a, const RGB &b, double fraction);

private:
    static QSize smallSize(const QRectF &bounds);
    void compose(const QSize &small,
                 const std::optional<QByteArray> &art,
                 double t,
                 const Theme &theme);

    QImage m_small;
    // The small picture shown, blended or not, and its scaled copy, made
    // only for a painter that cannot take it scaled straight in.
    QImage m_shownSmall;
    QImage m_frame;
    bool m_frameStale = true;
    Upscale m_upscale;
    // The artwork's palette and blurred copy, for the bytes they came from.
    std::optional<QByteArray> m_art;
    std::optional<std::array<RGB, 4>> m_palette;
    QImage m_soft;
    struct Shown
    {
        double t;
        Theme theme;
        bool blended;
        QSize target;
    };
    std::optional<Shown> m_shown;
    // What m_small was last composed for, when changes() composed it ahead
    // of the paint.
    std::optional<Shown> m_composed;
    // The last picture of the artwork before, while the new one blends in.
    QImage m_before;
    std::optional<double> m_changedAt;
    bool m_reduceMotion = false;
};
