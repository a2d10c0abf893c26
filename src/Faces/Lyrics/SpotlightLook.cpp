/*
 * Works out and paints a lyric line's words as a cascade, the current word in front and up to
 * three earlier ones shrinking behind it. cascade() turns a score and a time into poses in stage
 * units and keeps no state between frames. draw() finds the current word, asks for the poses and
 * has place() turn each into pixels before the outline and its symbol are filled. One call paints
 * either the glow and the blurred copies or the sharp words, as frame.soft says, so the full
 * picture takes both.
 */
#include "Faces/Lyrics/SpotlightLook.h"

#include "Faces/Lyrics/Glyphs.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

using namespace LyricDrawing;

namespace LyricStage::Spotlight {

namespace {

// Words begin to move this many seconds before they are sung. draw() repeats the figure as 0.06 in
// two places, so all three must change together.
constexpr double OnsetLead = 0.06;
// Sideways drift in stage units, picked by word index modulo 4, so neighbours go to opposite
// sides. Arriving is Receding times 0.35 (-0.055 becomes -0.01925), which keeps a word on its side
// once it stops being current.
constexpr double Receding[4] = {-0.055, 0.065, -0.035, 0.045};
constexpr double Arriving[4] = {-0.01925, 0.02275, -0.01225, 0.01575};

double onset(const Word &word)
{
    return word.start - OnsetLead;
}

// A damped cosine that runs slightly past 1 and settles back: p = 0.6 gives about 1.013. The
// divisor is the curve's own value at p = 1, so it meets the clamp there without a step.
double spring(double p)
{
    if (p <= 0)
        return 0;
    if (p >= 1)
        return 1;
    return (1 - std::cos(3.8 * p) * std::exp(-6.4 * p)) / 1.0013142381545772;
}

} // namespace

QList<CascadePose> cascade(const Score &score, int line, int current, double at, bool still)
{
    if (line < 0 || line >= score.lines.size())
        return {};
    const WordRange range = score.lines.at(line);
    if (current < range.begin || current >= range.end)
        return {};
    const auto italic = [&score](int w) {
        const Word &word = score.words.at(w);
        return word.weight >= 0.55 && !word.isMinor;
    };
    const Word &now = score.words.at(current);

    // Without motion the words only cross-fade over 0.18 s. The previous word may belong to an
    // earlier line, so it takes part only if that line's exit is not before this word's onset.
    if (still) {
        const double g = smootherstep((at - onset(now)) / 0.18);
        if (current > 0 && g < 1) {
            const int before = current - 1;
            const int beforeLine = score.words.at(before).line;
            if (score.exits.at(beforeLine) >= onset(now))
                return {{before, 0, 0, 1, 1 - g, 0, italic(before)},
                        {current, 0, 0, 1, g, 0, italic(current)}};
        }
        return {{current, 0, 0, 1, g, 0, italic(current)}};
    }

    QList<CascadePose> poses;
    const auto arrival = [&](int j) {
        const double p = clamp01((at - onset(score.words.at(j))) / 0.48);
        return 1 - std::pow(1 - p, 5);
    };
    // The line's first word bounds the search. s adds up how far each later word has arrived, 2
    // once two are fully in; as a sum of eased values it moves smoothly when the next word comes.
    for (int i = std::max(range.begin, current - 3); i < current; ++i) {
        double s = 0;
        for (int j = i + 1; j <= current; ++j)
            s += arrival(j);
        // Fades between s = 1.55 and s = 2.3, so a word is gone before the third word after it has
        // settled.
        const double vis = 1 - smootherstep((s - 1.55) / 0.75);
        if (vis <= 0.005)
            continue;
        // 0.54 while s is at most 1, then divided by 1.46 for each further word: about 0.37 at s =
        // 2, before vis.
        const double base = vis * 0.54 / std::pow(1.46, std::max(s - 1, 0.0));
        // The sharp copy fades from s = 0.3 to 1.45 while the soft one comes in from 0.12 to 0.97,
        // so the word seems to go out of focus. At s = 1 it is 0.16 units up at a scale of about
        // 0.63.
        poses.append({i,
                      (0.45 + 0.55 * std::min(s, 2.0)) * Receding[i % 4],
                      -0.145 * s - 0.015 * s * s,
                      std::max(1 / (1 + 0.58 * s), 0.32),
                      base * std::max(0.0, 1 - smootherstep((s - 0.3) / 1.15)),
                      base * 0.92 * smootherstep((s - 0.12) / 0.85),
                      italic(i)});
    }

    const double u0 = at - onset(now);
    const double p = clamp01(u0 / 0.48);
    const double e = 1 - std::pow(1 - p, 5);
    // A weighty word keeps growing while it is held, by 5.5 % at weight 1, starting 0.16 s after
    // its onset. The floor of 0.6 s keeps short words from jumping and the divisor above zero.
    const double swell = 0.055 * now.weight
                         * smootherstep((u0 - 0.16) / std::max(0.6, now.end - now.start));
    const double fa = clamp01(2 * (p - 0.05));
    // Appended last, so it is painted over the receding words. Its soft copy peaks at p = 0.34 and
    // is gone at p = 0.68, about 0.33 s in.
    poses.append({current,
                  e * Arriving[current % 4],
                  0.095 * (1 - e) - 0.04 * swell,
                  (0.91 + 0.09 * spring(p)) * (1 + swell),
                  smootherstep(fa),
                  0.72 * std::sin(std::numbers::pi * std::min(1.0, p / 0.68)),
                  italic(current)});
    return poses;
}

} // namespace LyricStage::Spotlight

namespace SpotlightLook {

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(clamp01(alpha)));
    return colour;
}

// A pose in pixels. The group is the letters plus room for a symbol; centre is the middle of the
// group, origin the middle of the letters alone.
struct Placed
{
    Glyphs::Word outline;
    double size = 0;
    QPointF origin;
    double groupWidth = 0;
    QPointF centre;
};

Placed place(const LyricFrame &frame,
             const LyricStage::Spotlight::CascadePose &pose,
             double centreX,
             double centreY)
{
    const LyricStage::Word &word = frame.score.words.at(pose.wordIndex);
    Placed placed;
    placed.outline = Glyphs::word(word.text, frame.font, pose.italic);
    const double glyphWidth = placed.outline.width;
    const double box = std::max(0.8, glyphWidth + (word.symbol ? 0.76 : 0));
    const double k = word.isMinor ? 0.175 : pose.italic ? 0.245 : 0.225;
    const double u = frame.unit;
    // The width cap wins for long words: on a stage 1,920 px wide with a unit of 1,000, an upright
    // word is 225 px per em until its box passes about 7 em. The pose's scale comes after the cap.
    placed.size = pose.scale * std::min(0.82 * frame.size.width() / box, k * u);
    placed.centre = {centreX + pose.xOffset * u, centreY + pose.yOffset * u};
    placed.groupWidth = placed.size * glyphWidth + (word.symbol ? 0.76 * placed.size : 0);
    // The letters move left to leave the symbol its room: at size 100 with letters 2 em wide the
    // group is 276 px, and the origin lies 38 px left of the centre.
    placed.origin = {placed.centre.x() - placed.groupWidth / 2 + placed.size * glyphWidth / 2,
                     placed.centre.y()};
    return placed;
}

// Multiplies the opacity into the painter's own, so callers must first undo the opacity they set
// for the letters, or it would count twice.
void drawSymbol(QPainter &painter,
                const LyricFrame &frame,
                const LyricStage::Word &word,
                const Placed &placed,
                const QColor &colour,
                double opacity)
{
    if (!word.symbol || opacity <= 0.004)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    symbol(painter,
           *word.symbol,
           {placed.centre.x() + placed.groupWidth / 2 - 0.3 * placed.size,
            placed.centre.y() - 0.01 * placed.size},
           0.52 * placed.size,
           colour);
    painter.restore();
    Q_UNUSED(frame);
}

} // namespace

void draw(QPainter &painter, const LyricFrame &frame)
{
    const LyricStage::Score &score = frame.score;
    const double t = frame.time;
    const std::optional<int> current = score.current(t, 0.06);
    if (!current)
        return;
    const int c = *current;
    const int line = score.words.at(c).line;
    // The whole line leaves within 0.56 s of its exit; the lift below eases out faster than the
    // fade.
    const double N = clamp01((t - score.exits.at(line)) / 0.56);
    const double presence = 1 - smootherstep(N);
    if (presence <= 0.004)
        return;
    const double u = frame.unit;
    const double W = frame.size.width();
    const double H = frame.size.height();
    const double lift = frame.still ? 0 : -0.14 * u * (1 - std::pow(1 - N, 5));
    const double centreX = 0.5 * W;
    const double centreY = 0.6 * H + lift;
    const QList<LyricStage::Spotlight::CascadePose> poses
        = LyricStage::Spotlight::cascade(score, line, c, t, frame.still);
    const double onsetC = score.words.at(c).start - 0.06;

    if (frame.soft) {
        const double g = frame.theme.isNight ? 0.11 : 0.18;
        // The opacity is stored in the glow because one appended to frame.glows is not painted
        // through this painter here.
        const LyricGlow glow{QPointF(centreX, centreY),
                             0.62 * u,
                             {{0, withAlpha(frame.accentTint, g)},
                              {0.45, withAlpha(frame.accentTint, 0.35 * g)},
                              {1, withAlpha(frame.accentTint, 0)}},
                             painter.opacity() * presence};
        if (frame.glows)
            frame.glows->append(glow);
        else
            GlowPicture::paint(painter, glow);
        bool any = false;
        for (const auto &pose : poses)
            any = any || pose.softAlpha > 0.006;
        if (!any)
            return;
        blurred(painter, std::max(6.0, 0.018 * u), [&](QPainter &layer) {
            for (const auto &pose : poses) {
                const double a = pose.softAlpha * presence;
                if (pose.softAlpha <= 0.006 || a <= 0.004)
                    continue;
                const Placed placed = place(frame, pose, centreX, centreY);
                if (placed.size <= 0.5)
                    continue;
                layer.save();
                layer.setOpacity(a);
                layer.setBrush(frame.ink);
                fillWord(layer, placed.outline, placed.origin, placed.size);
                layer.restore();
                drawSymbol(layer, frame, score.words.at(pose.wordIndex), placed, frame.ink, a);
            }
        });
        return;
    }

    // The stage's own opacity (presence, pause) carries through.
    const double base = painter.opacity();
    for (const auto &pose : poses) {
        const double a = pose.sharpAlpha * presence;
        if (pose.sharpAlpha <= 0.004 || a <= 0.004)
            continue;
        const Placed placed = place(frame, pose, centreX, centreY);
        if (placed.size <= 0.5)
            continue;
        const bool isCurrent = pose.wordIndex == c;
        painter.save();
        // Until 0.408 s after onset the arriving word is cut at an edge fixed to the stage, so it
        // rises from behind it. By then its offset has all but vanished, and lifting the clip
        // shows no jump.
        if (isCurrent && !frame.still && t - onsetC < 0.408)
            painter.setClipRect(QRectF(0, 0, W, centreY + 0.62 * placed.size), Qt::IntersectClip);
        if (isCurrent && !frame.still && !frame.theme.isNight) {
            painter.setOpacity(base * a * 0.34);
            painter.setBrush(Qt::black);
            fillWord(painter,
                     placed.outline,
                     placed.origin + QPointF(0, 0.04 * placed.size),
                     placed.size);
        }
        painter.setOpacity(base * a);
        painter.setBrush(frame.ink);
        fillWord(painter, placed.outline, placed.origin, placed.size);
        painter.setOpacity(base);
        const LyricStage::Word &word = score.words.at(pose.wordIndex);
        // The current word's symbol comes in on its own clock, from 0.04 s before the word starts
        // to 0.11 s after.
        const double h = !isCurrent || frame.still ? 1
                                                   : smoothstep((t - (word.start - 0.04)) / 0.15);
        drawSymbol(painter, frame, word, placed, isCurrent ? frame.glow : frame.ink, h * a);
        painter.restore();
    }
}

} // namespace SpotlightLook
