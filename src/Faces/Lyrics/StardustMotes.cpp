/*
 * Works out where a lyric line's dust motes are at one moment and paints them. The place, size and
 * opacity of a mote follow from its index, the line, the layout and the time, so frames can be
 * asked for in any order. In dots, motes wait, fly to their word, sparkle and either scatter or
 * hold for the next line, which starts from their places. A slow background drift is added last.
 * The resulting dots carry quantised opacity levels, which let paint fill them in a few batches.
 * The only state kept between frames here is a per-thread cache of hash draws.
 */
#include "Faces/Lyrics/StardustMotes.h"

#include "Core/Lyrics/LyricStardust.h"
#include "Faces/Lyrics/StageCache.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace LyricDrawing;

namespace StardustMotes {

namespace {

// Seconds a mote takes to drift from its starting place to where it waits for its word.
constexpr double Gathering = 0.9;
constexpr double Flight = 1.05;
// One flight plus the longest delay before a mote sets off, 0.4212 + 0.1188 = 0.54 seconds, so
// after this long even the last mote has come to rest.
constexpr double Leaving = 1.05 + 0.54;
constexpr std::uint64_t MoteHash = 625341585ULL;
constexpr int Background = 60;
constexpr double Pi = std::numbers::pi;

double U(std::uint64_t n, std::int64_t k)
{
    return LyricStage::Seeded::unit(n, std::uint64_t(k));
}

// Cubic ease in and out, clamped outside 0 to 1. The halves meet at 0.5: x = 0.25 gives 0.0625 and
// x = 0.75 gives 0.9375.
double ease(double x)
{
    x = clamp01(x);
    const double y = 2 - 2 * x;
    return x < 0.5 ? 4 * x * x * x : 1 - y * y * y / 2;
}

// How far a path of the mote's hash n bends aside, for each unit of its
// length.
double bendOf(std::uint64_t n, std::int64_t k)
{
    return (U(n, k) - 0.5) * 0.9 - 0.18;
}

// A path that bows upwards, bent aside by `bend` of its length.
QPointF curve(QPointF from, QPointF to, double bend, double e)
{
    // A quadratic Bézier whose control point is the midpoint pushed sideways and lifted by 0.12 of
    // the length. The curve itself rises by half that lift at e = 0.5, and it meets from and to
    // exactly at e = 0 and e = 1.
    const QPointF d = to - from;
    const double L = std::max(0.001, std::sqrt(d.x() * d.x() + d.y() * d.y()));
    const QPointF control = (from + to) / 2 + QPointF(-d.y() * bend, d.x() * bend)
                            + QPointF(0, -0.12 * L);
    return (1 - e) * (1 - e) * from + 2 * (1 - e) * e * control + e * e * to;
}

// What a line's mote draws from its hash, alike on every frame: the sines
// of its phase, so a frame's waves are found by adding angles.
struct Draws
{
    double sinPhase = 0; // of phi
    double cosPhase = 0;
    double sinDouble = 0; // of 2 phi
    double cosDouble = 0;
    double sinWobble = 0; // of 1.3 phi
    double cosWobble = 0;
    double phase = 0;
    double grain = 0; // its size
    double lag = 0;   // how early it sets off for its word
    bool twinkles = false;
    QPointF loosen; // how far it is loosened from the line before
    double bendIn = 0;
    double bendGather = 0;
    double scatterLag = 0;
};

// The draws of line L's motes, kept while the same line is asked for.
const std::vector<Draws> &drawsOf(int L, int count)
{
    // The draws depend only on the mote's index and L, so another score with the same line number
    // and count can reuse them. The returned reference holds until this thread asks for a
    // different line or count.
    thread_local int line = -1;
    thread_local std::vector<Draws> draws;
    if (line == L && int(draws.size()) == count)
        return draws;
    line = L;
    draws.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::uint64_t n = std::uint64_t(i) * MoteHash;
        Draws &d = draws[std::size_t(i)];
        d.phase = 2 * Pi * U(n, 3);
        d.sinPhase = std::sin(d.phase);
        d.cosPhase = std::cos(d.phase);
        d.sinDouble = std::sin(2 * d.phase);
        d.cosDouble = std::cos(2 * d.phase);
        d.sinWobble = std::sin(1.3 * d.phase);
        d.cosWobble = std::cos(1.3 * d.phase);
        d.grain = U(n, 4);
        d.lag = U(n, 9);
        d.twinkles = U(n, 40) < 0.4;
        d.loosen = QPointF(U(n, 31) - 0.5, -(0.02 + 0.08 * U(n, 32)));
        d.bendIn = bendOf(n, 7 + L);
        d.bendGather = bendOf(n, 57 + L);
        d.scatterLag = U(n, 101 + L);
    }
    return draws;
}

// The sine and cosine of an angle.
struct Turn
{
    double sin = 0;
    double cos = 0;
};

Turn turn(double angle)
{
    return {std::sin(angle), std::cos(angle)};
}

// Picks the smaller of the scaled unit and the size at which the widest row fills 82% of the
// width. With W = 1000 and a row 10 font sizes wide, the limit is 82.
double fontSize(const LyricStage::Captions::LineLayout &layout, double W, double H, double u)
{
    const bool narrow = 1.25 * H > W;
    const double fit = layout.maxRowWidth > 1 ? 0.82 * W / layout.maxRowWidth : 0.82 * W;
    return std::min(fit, u * layout.scaleRatio * (narrow ? 1.1 : 1.0));
}

int levelOf(double alpha)
{
    // Opacity 0.5 gives level 4. At 1 or above the floor would reach Shades and spill into the
    // glow levels, so it is capped at 7; callers pass positive values.
    return std::min(int(std::floor(alpha * Shades)), Shades - 1);
}

} // namespace

std::vector<Dot> dots(const LyricFrame &frame, int L)
{
    std::vector<Dot> out;
    const LyricStage::Score &score = frame.score;
    if (L < 0 || L >= score.lines.size())
        return out;
    const double W = frame.size.width();
    const double H = frame.size.height();
    const auto [layout, motes] = StageCache::stardust(score, L, frame.font, W / std::max(1.0, H));
    if (motes.isEmpty())
        return out;
    out.reserve(std::size_t(motes.size() + Background));
    const double fs = fontSize(layout, W, H, frame.unit);
    const QPointF centre(0.5 * W, 0.53 * H);
    const double t = frame.time;

    const double g0 = LyricStage::Stardust::gather(score, L);
    const double x = score.exits.at(L);
    const bool hasNext = L + 1 < score.lines.size();
    const double nextGather = hasNext ? LyricStage::Stardust::gather(score, L + 1)
                                      : std::numeric_limits<double>::infinity();
    // The next line takes the dust over if it begins gathering before this line's motes could
    // finish scattering. They then never scatter but stay with their words until the next line
    // starts from there.
    const bool handOff = hasNext && x + Leaving >= nextGather;
    const double leave = handOff ? nextGather : x;
    // Once the dust has scattered without a hand-off, its time stands still.
    const double tau = handOff ? t : std::min(t, leave + Leaving);
    // How far the words show as text. They fade during the quarter second after the exit and, in a
    // hand-off, are gone by the time the next line gathers, even if that comes before the exit.
    const double vis = (handOff ? smoothstep((leave - tau) * 4) : 1)
                       * (1 - smoothstep((tau - x) * 4));

    QList<StageCache::Mote> previous;
    double pfs = 0;
    // The same test as handOff above, seen from the following line, so both lines agree on whether
    // the dust is passed on.
    if (L > 0 && score.exits.at(L - 1) + Leaving >= g0) {
        const auto [previousLayout, previousMotes] = StageCache::stardust(score,
                                                                          L - 1,
                                                                          frame.font,
                                                                          W / std::max(1.0, H));
        previous = previousMotes;
        pfs = fontSize(previousLayout, W, H, frame.unit);
    }
    // Motes are paired by index, so the previous places serve only if both lines have equally
    // many.
    const bool fromPrevious = previous.size() == motes.size();
    // The opacity a mote starts from. 0.22 is what scattered dust rests at below, so motes picked
    // up from the line before don't jump in brightness; the first line's fade in from nothing.
    const double d0 = fromPrevious ? 0.67 : (L > 0 ? 0.22 : 0);
    const double eg = ease((tau - g0) / Gathering);
    const bool holding = handOff || tau < leave;

    // The waves every mote rides, each at its own phase.
    const Turn shimmer = turn(3 * tau);
    const Turn twinkling = turn(2.3 * tau);
    const Turn swayX = turn(2.1 * tau);
    const Turn swayY = turn(1.7 * tau);
    const Turn sparkle = turn(9 * tau);
    const std::vector<Draws> &draws = drawsOf(L, int(motes.size()));
    for (int i = 0; i < motes.size(); ++i) {
        const StageCache::Mote &mote = motes.at(i);
        const Draws &d = draws[std::size_t(i)];
        const LyricStage::Word &word = score.words.at(mote.word);
        const double s = word.start;
        const double e = word.end;
        const QPointF target = centre + QPointF(mote.x, mote.y) * fs;
        // E brings the word in, A and G light it while it is sung. For a word from 10.0 to 10.4, E
        // runs from 9.95 to 10.25, A is full at 10.2, and G fades from 10.4 to nothing at 10.9.
        const double E = smoothstep((tau - s + 0.05) / 0.3);
        const double A = tau >= s - 0.05 ? smoothstep((tau - s + 0.05) * 4) : 0;
        const double G = (1 - smoothstep((tau - e) * 2)) * A;
        // The word is showing in full as text.
        if (E == 1 && holding && G == 0 && vis == 1)
            continue;
        // Cubing keeps most motes small: at a font size of 60, u = 0 gives 0.5, u = 0.5 gives
        // 0.625 and u = 1 gives 1.5.
        const double u = d.grain;
        const double r = (u * u * u + 0.5) * fs / 60;
        // sin(2 phi + 3 tau)
        const double wave = d.sinDouble * shimmer.cos + d.cosDouble * shimmer.sin;
        // Before its word shows, a mote shimmers between 0.475 and 0.95. Once it shows, the mote
        // is dark until the text fades, then returns at up to 0.6 so that dust replaces the
        // letters.
        const double b = E * 0.6 * (1 - vis) + (1 - E) * 0.95 * (0.75 + 0.25 * wave);
        QPointF position;
        double alpha = 0;
        double size = r;
        bool glowing = false;
        if (holding) {
            QPointF origin;
            QPointF loosened;
            if (fromPrevious) {
                origin = centre + QPointF(previous.at(i).x, previous.at(i).y) * pfs;
                loosened = origin + QPointF(d.loosen.x() * 0.12 * W, d.loosen.y() * H);
            } else {
                const QPointF p = LyricStage::Stardust::scatter(i, L - 1);
                origin = loosened = QPointF(p.x() * W, p.y() * H);
            }
            // A flight lasts half a second and lands up to 0.12 before the word. With s = 10 and a
            // lag of 0.5 it leaves at 9.44 and lands at 9.94. It can't leave before gathering
            // begins, so an early word's motes may land late.
            const double st = std::max(g0, s - 0.5 - 0.12 * d.lag);
            const double p = (tau - st) * 2;
            // sin(phi + 2.3 y), at y = tau or any other time.
            auto twinkle = [&](double sine) { return d.twinkles ? 0.27 * (0.7 + 0.3 * sine) : 0.0; };
            // Still waiting: the starting opacity fades as the mote loosens, leaving only the
            // twinkling motes visible.
            if (p <= 0) {
                position = curve(origin, loosened, d.bendGather, eg);
                alpha = d0 * (1 - eg)
                        + twinkle(d.sinPhase * twinkling.cos + d.cosPhase * twinkling.sin) * eg;
            } else {
                const double fp = std::min(p, 1.0);
                // Place and brightness are taken at the departure time st, not at tau. They equal
                // what the waiting branch gives at that instant, so the mote sets off without a
                // jump.
                const double a0 = ease((st - g0) / Gathering);
                const QPointF start = curve(origin, loosened, d.bendGather, a0);
                const double bs = d0 * (1 - a0) + twinkle(std::sin(d.phase + 2.3 * st)) * a0;
                const double fe = ease(fp);
                // Sway grows from 0.5 to 3.7 sixtieths of the font size as the word is sung. The
                // factor fe below keeps it out of the start of the flight.
                const double m = (0.5 + 3.2 * G) * fs / 60;
                // sin(phi + 2.1 tau), cos(1.3 phi + 1.7 tau), sin(phi + 9 tau)
                const double swayingX = d.sinPhase * swayX.cos + d.cosPhase * swayX.sin;
                const double swayingY = d.cosWobble * swayY.cos - d.sinWobble * swayY.sin;
                const double sparkling = d.sinPhase * sparkle.cos + d.cosPhase * sparkle.sin;
                const double arc = std::sin(Pi * fp);
                position = curve(start, target, d.bendIn, fe)
                           + fe * QPointF(m * swayingX, m * swayingY - 2.5 * G * fs / 60);
                // The arc term brightens the mote in mid-flight and can take the sum above 1,
                // which levelOf caps.
                alpha = (b + 0.55 * G * (0.6 + 0.4 * sparkling)) * fe + bs * (1 - fe) + 0.9 * arc;
                size = r * (1 + 0.6 * arc + 0.2 * (1 - E) * fe);
                glowing = G > 0.05;
            }
        } else {
            const QPointF p = LyricStage::Stardust::scatter(i, L);
            const QPointF rest(p.x() * W, p.y() * H);
            // Motes leave from left to right with some random delay. One aimed at mid-screen with
            // a scatterLag of 0.5 waits 0.2106 + 0.0594 = 0.27 seconds, then flies for 1.05.
            const double q = clamp01(
                (tau - leave - 0.4212 * clamp01(target.x() / W) - 0.1188 * d.scatterLag) / Flight);
            const double eq = ease(q);
            const double arc = std::sin(Pi * q);
            position = curve(target, rest, d.bendIn, eq);
            alpha = b * (1 - eq) + 0.22 * eq + 0.8 * arc * (1 - q);
            size = r * (1 + 0.8 * arc);
        }
        // Skipping faint motes leaves gaps in the ids but keeps them rising.
        if (alpha <= 0.03)
            continue;
        out.push_back(
            {position.x(), position.y(), size, levelOf(alpha) + (glowing ? Shades : 0), i});
    }

    // Background ids follow on from the line's motes, which keeps the whole list in rising order.
    for (int j = 0; j < Background; ++j) {
        const std::uint64_t n = std::uint64_t(j) * MoteHash;
        const double phi = 2 * Pi * U(n, 13);
        const double pulse = std::sin(phi + 1.7 * tau);
        const double alpha = 0.14 + 0.16 * pulse * pulse;
        const double size = 0.9 * std::max(1.0, 0.5 * fs / 60);
        const double px = (U(n, 11) + 0.01 * std::sin(phi + 0.3 * tau)) * W;
        // Subtracting the floor wraps the height into 0 to 1, also for negative values: -0.25
        // becomes 0.75, so a mote leaving at the top comes back at the bottom.
        const double rise = U(n, 12) - (0.2 + 0.8 * U(n, 14)) * 0.012 * tau;
        const double py = (rise - std::floor(rise)) * H;
        out.push_back({px, py, size, levelOf(alpha), int(motes.size()) + j});
    }
    return out;
}

void paint(QPainter &painter, const std::vector<Dot> &dots, const QColor &ink, const QColor &glow)
{
    // One path per level means at most 16 fills, however many dots there are.
    std::array<QPainterPath, Levels> paths;
    for (const Dot &dot : dots) {
        // A level outside the range would index past the array.
        if (dot.level < 0 || dot.level >= Levels)
            continue;
        QPainterPath &path = paths[std::size_t(dot.level)];
        if (dot.size < 2)
            path.addRect(QRectF(dot.x - dot.size / 2, dot.y - dot.size / 2, dot.size, dot.size));
        else
            path.addEllipse(QPointF(dot.x, dot.y), dot.size / 2, dot.size / 2);
    }
    const double base = painter.opacity();
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int level = 0; level < Levels; ++level) {
        if (paths[level].isEmpty())
            continue;
        // setOpacity replaces the current value, so the caller's opacity, read before the loop, is
        // multiplied in. Level 4 and level 12 both paint at 0.5625 of it.
        painter.setOpacity(base * ((level % Shades) + 0.5) / Shades);
        painter.fillPath(paths[level], level < Shades ? ink : glow);
    }
    painter.restore();
}

void draw(QPainter &painter, const LyricFrame &frame, int line)
{
    paint(painter, dots(frame, line), frame.ink, frame.glow);
}

} // namespace StardustMotes
