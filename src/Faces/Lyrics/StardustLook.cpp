#include "Faces/Lyrics/StardustLook.h"

#include "Core/Lyrics/LyricStardust.h"
#include "Faces/Lyrics/Glyphs.h"
#include "Faces/Lyrics/StageCache.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

using namespace LyricDrawing;

namespace StardustLook {

namespace {

constexpr double Leaving = 1.05 + 0.54;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(clamp01(alpha)));
    return colour;
}

// How much of line L shows, or none when nothing does.
std::optional<std::pair<int, double>> shownLine(const LyricFrame &frame)
{
    const LyricStage::Score &score = frame.score;
    const double t = frame.time;
    if (frame.still) {
        const std::optional<int> line = LyricStage::Stardust::textLine(score, t);
        if (!line)
            return std::nullopt;
        const double f = score.words.at(score.lines.at(*line).begin).start;
        const LyricStage::TimeRange fade = LyricStage::Stardust::fadeOut(score, *line);
        if (!(f <= t && t < fade.upper))
            return std::nullopt;
        double p = smoothstep((t - f) * 4);
        if (t > fade.lower)
            p *= smoothstep((fade.upper - t) / (fade.upper - fade.lower));
        return std::pair{*line, p};
    }
    const std::optional<int> line = LyricStage::Stardust::line(score, t);
    if (!line)
        return std::nullopt;
    const double x = score.exits.at(*line);
    double k = 1;
    if (*line + 1 < score.lines.size()) {
        const double g = LyricStage::Stardust::gather(score, *line + 1);
        if (g <= x + Leaving)
            k = smoothstep((g - t) * 4);
    }
    return std::pair{*line, (1 - smoothstep((t - x) * 4)) * k};
}

} // namespace

void draw(QPainter &painter, const LyricFrame &frame)
{
    if (frame.soft && frame.still)
        return;
    const std::optional<std::pair<int, double>> shown = shownLine(frame);
    if (!shown || shown->second <= 0.004)
        return;
    const auto [line, p] = *shown;
    const double W = frame.size.width();
    const double H = frame.size.height();
    const LyricStage::Captions::LineLayout layout
        = StageCache::stardustLayout(frame.score, line, frame.font, W / std::max(1.0, H));
    const bool narrow = 1.25 * H > W;
    const double fit = layout.maxRowWidth > 1 ? 0.82 * W / layout.maxRowWidth : 0.82 * W;
    const double fs = std::min(fit, frame.unit * layout.scaleRatio * (narrow ? 1.1 : 1.0));
    const double t = frame.time;
    const double base = painter.opacity();

    struct Pose
    {
        Glyphs::Word outline;
        QPointF centre;
        double size;
        double opacity;
        double progress;
        double glowAmount;
    };
    QList<Pose> poses;
    for (const LyricStage::Captions::Slot &slot : layout.wordSlots) {
        const LyricStage::Word &word = frame.score.words.at(slot.wordIndex);
        const double s = word.start;
        const double e = word.end;
        const double E = smoothstep((t - s + 0.05) / 0.3);
        const double A = t >= s - 0.05 ? smoothstep((t - s + 0.05) * 4) : 0;
        double P = e - s <= 0.05 ? (t - s) / 0.05 : (t - s) / (e - s);
        P = std::clamp(P, 0.0, 1.0);
        const double G = (1 - smoothstep((t - e) * 2)) * A;
        const double gs = slot.emphasis * fs;
        const double x = 0.5 * W + slot.x * fs;
        const double y = 0.53 * H + slot.y * fs;
        const Glyphs::Word outline = Glyphs::word(word.text, frame.font, false);
        if (frame.still) {
            poses.append({outline, {x, y}, gs, (0.35 + 0.65 * E) * p, 1, 0});
        } else {
            poses.append({outline,
                          {x, y - 0.045 * gs * smoothstep(P)},
                          (1 + 0.035 * std::sin(std::numbers::pi * P)) * gs,
                          E * p,
                          P,
                          G});
        }
    }

    if (frame.soft) {
        bool glowing = false;
        for (const Pose &pose : poses)
            glowing = glowing || (pose.glowAmount > 0.01 && pose.opacity > 0.004);
        if (!glowing)
            return;
        blurred(painter, std::max(4.0, 0.2 * fs), [&](QPainter &layer) {
            for (const Pose &pose : poses) {
                if (pose.glowAmount <= 0.01 || pose.opacity <= 0.004)
                    continue;
                layer.setBrush(withAlpha(frame.glow, 0.9 * pose.glowAmount));
                fillWord(layer, pose.outline, pose.centre, pose.size);
            }
        });
        return;
    }

    for (const Pose &pose : poses) {
        if (pose.opacity <= 0.004 || pose.size <= 0.5)
            continue;
        painter.save();
        painter.setOpacity(base * pose.opacity);
        if (frame.still || pose.progress >= 1) {
            painter.setBrush(frame.ink);
        } else {
            // A soft edge 0.35 em wide sweeps across the word as it is sung.
            const double width = pose.outline.width;
            const double c = (width + 0.35) * pose.progress - 0.5 * width - 0.175;
            QLinearGradient wipe(QPointF(c - 0.175, 0), QPointF(c + 0.175, 0));
            wipe.setColorAt(0, frame.ink);
            wipe.setColorAt(1, withAlpha(frame.ink, 0));
            painter.setBrush(wipe);
        }
        fillWord(painter, pose.outline, pose.centre, pose.size);
        if (!frame.still && pose.glowAmount > 0.01) {
            painter.setBrush(withAlpha(frame.glow, 0.35 * pose.glowAmount));
            fillWord(painter, pose.outline, pose.centre, pose.size);
        }
        painter.restore();
    }
}

} // namespace StardustLook
