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

constexpr double Gathering = 0.9;
constexpr double Flight = 1.05;
constexpr double Leaving = 1.05 + 0.54;
constexpr std::uint64_t MoteHash = 625341585ULL;
constexpr int Background = 60;
constexpr double Pi = std::numbers::pi;

double U(std::uint64_t n, std::int64_t k)
{
    return LyricStage::Seeded::unit(n, std::uint64_t(k));
}

double ease(double x)
{
    x = clamp01(x);
    const double y = 2 - 2 * x;
    return x < 0.5 ? 4 * x * x * x : 1 - y * y * y / 2;
}

// A path that bows upwards, its bend chosen by the mote's hash.
QPointF curve(QPointF from, QPointF to, std::uint64_t n, std::int64_t k, double e)
{
    const QPointF d = to - from;
    const double L = std::max(0.001, std::sqrt(d.x() * d.x() + d.y() * d.y()));
    const double a = (U(n, k) - 0.5) * 0.9 * L - 0.18 * L;
    const QPointF control = (from + to) / 2 + QPointF(-d.y() / L * a, d.x() / L * a)
                            + QPointF(0, -0.12 * L);
    return (1 - e) * (1 - e) * from + 2 * (1 - e) * e * control + e * e * to;
}

double fontSize(const LyricStage::Captions::LineLayout &layout, double W, double H, double u)
{
    const bool narrow = 1.25 * H > W;
    const double fit = layout.maxRowWidth > 1 ? 0.82 * W / layout.maxRowWidth : 0.82 * W;
    return std::min(fit, u * layout.scaleRatio * (narrow ? 1.1 : 1.0));
}

int levelOf(double alpha)
{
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
    const bool handOff = hasNext && x + Leaving >= nextGather;
    const double leave = handOff ? nextGather : x;
    // Once the dust has scattered without a hand-off, its time stands still.
    const double tau = handOff ? t : std::min(t, leave + Leaving);
    const double vis = (handOff ? smoothstep((leave - tau) * 4) : 1)
                       * (1 - smoothstep((tau - x) * 4));

    QList<StageCache::Mote> previous;
    double pfs = 0;
    if (L > 0 && score.exits.at(L - 1) + Leaving >= g0) {
        const auto [previousLayout, previousMotes] = StageCache::stardust(score,
                                                                          L - 1,
                                                                          frame.font,
                                                                          W / std::max(1.0, H));
        previous = previousMotes;
        pfs = fontSize(previousLayout, W, H, frame.unit);
    }
    const bool fromPrevious = previous.size() == motes.size();
    const double d0 = fromPrevious ? 0.67 : (L > 0 ? 0.22 : 0);
    const double eg = ease((tau - g0) / Gathering);
    const bool holding = handOff || tau < leave;

    for (int i = 0; i < motes.size(); ++i) {
        const StageCache::Mote &mote = motes.at(i);
        const std::uint64_t n = std::uint64_t(i) * MoteHash;
        const LyricStage::Word &word = score.words.at(mote.word);
        const double s = word.start;
        const double e = word.end;
        const QPointF target = centre + QPointF(mote.x, mote.y) * fs;
        const double E = smoothstep((tau - s + 0.05) / 0.3);
        const double A = tau >= s - 0.05 ? smoothstep((tau - s + 0.05) * 4) : 0;
        const double G = (1 - smoothstep((tau - e) * 2)) * A;
        // The word is showing in full as text.
        if (E == 1 && holding && G == 0 && vis == 1)
            continue;
        const double phi = 2 * Pi * U(n, 3);
        const double u = U(n, 4);
        const double r = (u * u * u + 0.5) * fs / 60;
        const double b = E * 0.6 * (1 - vis)
                         + (1 - E) * 0.95 * (0.75 + 0.25 * std::sin(2 * phi + 3 * tau));
        QPointF position;
        double alpha = 0;
        double size = r;
        bool glowing = false;
        if (holding) {
            QPointF origin;
            QPointF loosened;
            if (fromPrevious) {
                origin = centre + QPointF(previous.at(i).x, previous.at(i).y) * pfs;
                loosened = origin
                           + QPointF((U(n, 31) - 0.5) * 0.12 * W, -(0.02 + 0.08 * U(n, 32)) * H);
            } else {
                const QPointF p = LyricStage::Stardust::scatter(i, L - 1);
                origin = loosened = QPointF(p.x() * W, p.y() * H);
            }
            const double st = std::max(g0, s - 0.5 - 0.12 * U(n, 9));
            const double p = (tau - st) * 2;
            auto twinkle = [&](double y) {
                return U(n, 40) < 0.4 ? 0.27 * (0.7 + 0.3 * std::sin(phi + 2.3 * y)) : 0.0;
            };
            if (p <= 0) {
                position = curve(origin, loosened, n, 57 + L, eg);
                alpha = d0 * (1 - eg) + twinkle(tau) * eg;
            } else {
                const double fp = std::min(p, 1.0);
                const double a0 = ease((st - g0) / Gathering);
                const QPointF start = curve(origin, loosened, n, 57 + L, a0);
                const double bs = d0 * (1 - a0) + twinkle(st) * a0;
                const double fe = ease(fp);
                const double m = (0.5 + 3.2 * G) * fs / 60;
                position = curve(start, target, n, 7 + L, fe)
                           + fe
                                 * QPointF(m * std::sin(phi + 2.1 * tau),
                                           m * std::cos(1.3 * phi + 1.7 * tau) - 2.5 * G * fs / 60);
                alpha = (b + 0.55 * G * (0.6 + 0.4 * std::sin(phi + 9 * tau))) * fe + bs * (1 - fe)
                        + 0.9 * std::sin(Pi * fp);
                size = r * (1 + 0.6 * std::sin(Pi * fp) + 0.2 * (1 - E) * fe);
                glowing = G > 0.05;
            }
        } else {
            const QPointF p = LyricStage::Stardust::scatter(i, L);
            const QPointF rest(p.x() * W, p.y() * H);
            const double q = clamp01(
                (tau - leave - 0.4212 * clamp01(target.x() / W) - 0.1188 * U(n, 101 + L)) / Flight);
            const double eq = ease(q);
            position = curve(target, rest, n, 7 + L, eq);
            alpha = b * (1 - eq) + 0.22 * eq + 0.8 * std::sin(Pi * q) * (1 - q);
            size = r * (1 + 0.8 * std::sin(Pi * q));
        }
        if (alpha <= 0.03)
            continue;
        out.push_back(
            {position.x(), position.y(), size, levelOf(alpha) + (glowing ? Shades : 0), i});
    }

    for (int j = 0; j < Background; ++j) {
        const std::uint64_t n = std::uint64_t(j) * MoteHash;
        const double phi = 2 * Pi * U(n, 13);
        const double pulse = std::sin(phi + 1.7 * tau);
        const double alpha = 0.14 + 0.16 * pulse * pulse;
        const double size = 0.9 * std::max(1.0, 0.5 * fs / 60);
        const double px = (U(n, 11) + 0.01 * std::sin(phi + 0.3 * tau)) * W;
        const double rise = U(n, 12) - (0.2 + 0.8 * U(n, 14)) * 0.012 * tau;
        const double py = (rise - std::floor(rise)) * H;
        out.push_back({px, py, size, levelOf(alpha), int(motes.size()) + j});
    }
    return out;
}

void paint(QPainter &painter, const std::vector<Dot> &dots, const QColor &ink, const QColor &glow)
{
    std::array<QPainterPath, Levels> paths;
    for (const Dot &dot : dots) {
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
