/*
 * Decides how long a drawn owl can stay on screen before a new frame would look different.
 * untilChange steps forward in time and asks looksAlike about each sample, which compares the
 * poses from MascotMotion and, if shown, the letters from SleepingZ. Both depend on time alone, so
 * future frames can be examined in advance.
 */
#include "Core/Owl/MascotPace.h"

#include "Core/Owl/MascotMotion.h"
#include "Core/Owl/SleepingZ.h"

#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The owl's square, one unit wide, as the motion places it: scaled about
// the bottom centre, tilted about it, then lifted (y grows upward here).
std::array<QPointF, 4> corners(const MascotMotion &motion)
{
    // QTransform applies these calls to a point in reverse order: scale, tilt, lift.
    QTransform placed;
    placed.translate(0, motion.lift);
    placed.rotate(-motion.tiltDegrees);
    placed.scale(motion.scaleAcross(), motion.scaleUp());
    return {placed.map(QPointF(-0.5, 0)),
            placed.map(QPointF(0.5, 0)),
            placed.map(QPointF(-0.5, 1)),
            placed.map(QPointF(0.5, 1))};
}

double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

bool MascotPace::looksAlike(
    std::optional<MascotMood> moving, bool zzz, double a, double b, double pixels)
{
    const auto from = corners(MascotMotion::at(moving, a));
    const auto to = corners(MascotMotion::at(moving, b));
    // No point of the square moves farther than its farthest-moving corner, so four corners speak
    // for the whole picture.
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (distance(from[i], to[i]) * pixels >= PicturePixels)
            return false;
    }
    if (!zzz)
        return true;
    const auto lettersA = SleepingZ::at(a);
    const auto lettersB = SleepingZ::at(b);
    for (std::size_t i = 0; i < lettersA.size(); ++i) {
        const SleepingZ &x = lettersA[i];
        const SleepingZ &y = lettersB[i];
        // Opacities count as equal when they round to the same step: 0.50 and 0.51 both give 16 of
        // 32.
        if (std::lround(x.opacity * OpacitySteps) != std::lround(y.opacity * OpacitySteps))
            return false;
        // A letter invisible at both times may move any distance unseen.
        if (x.opacity <= 0 && y.opacity <= 0)
            continue;
        if (distance(x.offsetFraction, y.offsetFraction) * pixels >= LetterPixels
            || std::abs(x.sizeFraction - y.sizeFraction) * pixels >= LetterPixels)
            return false;
    }
    return true;
}

double MascotPace::zzzStep(double pixels)
{
    // The first z from the start of its rise, where it fades in fastest.
    const SleepingZ from = SleepingZ::at(0)[0];
    const SleepingZ to = SleepingZ::at(FrameSeconds)[0];
    const double move = std::max(distance(from.offsetFraction, to.offsetFraction),
                                 std::abs(to.sizeFraction - from.sizeFraction))
                        * pixels;
    // Counted in frames: a fade of 0.05 per frame allows 4, a move of 0.5 pixels allows 2.5, and
    // the smaller wins.
    double step = ZzzFadeStep / std::abs(to.opacity - from.opacity);
    if (move > 0)
        step = std::min(step, ZzzStepPixels / move);
    return std::max(1.0, step) * FrameSeconds;
}

double MascotPace::untilChange(
    std::optional<MascotMood> moving, bool zzz, double seconds, double pixels, double limit)
{
    // The limit is cut to whole frames but never below one: 0.05 s holds 1.5 frames and becomes
    // one.
    const double most = qMax(1, int(std::floor(limit / FrameSeconds))) * FrameSeconds;
    const double step = zzz ? zzzStep(pixels) : FrameSeconds;
    // Samples are compared with the start, not with each other, so slow drift adds up until it
    // shows. The small margin keeps rounding from adding a sample at the limit itself.
    for (int k = 1; k * step < most - 1e-9; ++k) {
        if (!looksAlike(moving, zzz, seconds, seconds + k * step, pixels))
            return k * step;
    }
    return most;
}
