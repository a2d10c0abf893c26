#include "Faces/Lyrics/StardustLook.h"

#include "Core/Lyrics/LyricStardust.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/WideVectors.h"
#include "Faces/Lyrics/Glyphs.h"
#include "Faces/Lyrics/StageCache.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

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

// A word's glow blurred once at its size in the device's pixels: its
// coverage, a byte a pixel. The glow of a sung word changes only in strength
// and by a few percent in place and size, so it is laid from this copy,
// resampled, instead of being filled and blurred afresh every frame.
struct GlowCopy
{
    QImage coverage;
    QPointF corner; // of the copy, from the word's centre
};

struct GlowKey
{
    QString word;
    qint64 scale = 0;  // device pixels per em, of 1024
    qint64 radius = 0; // device pixels, of 1024
    QPoint phase;      // of the word's centre, in Phases of a pixel

    bool operator==(const GlowKey &) const = default;
};

size_t qHash(const GlowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.word, key.scale, key.radius, key.phase.x(), key.phase.y());
}

// A line's words at each step of their swell, for a few lines' sizes.
constexpr int GlowCopyLimit = 256;
// A copy a byte a pixel; all of them together: the words of a few lines,
// the table emptied once every few lines.
constexpr qint64 GlowCopyPixels = qint64(4) << 20;
constexpr qint64 GlowCopyBytes = qint64(512) << 10;
// A sung word swells by up to 3.5 %: its glow copies come in steps of this.
constexpr double SwellStep = 0.01;
// A glow blurred less than this many pixels is too sharp to be moved by
// resampling alone: its copies are drawn at the eighth of a pixel where the
// word falls. From here up its blur's boxes are seven pixels wide or more,
// and resampling moves it within a level; below, a word lifting as it is
// sung wants a fresh copy nearly every frame.
constexpr double SharpGlow = 4.25;
constexpr int Phases = 8;

// Shared: a frame holds its copies while the table may be emptied.
std::shared_ptr<const GlowCopy> glowCopy(const Glyphs::Word &word,
                                         double scale,
                                         double radius,
                                         QPoint phase)
{
    static QHash<GlowKey, std::shared_ptr<const GlowCopy>> kept;
    static qint64 bytes = 0;
    const GlowKey key{word.key, qRound64(scale * 1024), qRound64(radius * 1024), phase};
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    const int margin = int(std::ceil(3 * radius)) + 2;
    const QRect area = QRectF(word.bounds.left() * scale,
                              word.bounds.top() * scale,
                              word.bounds.width() * scale,
                              word.bounds.height() * scale)
                           .toAlignedRect()
                           .adjusted(-margin, -margin, margin, margin);
    if (word.key.isEmpty() || area.isEmpty()
        || qint64(area.width()) * area.height() > GlowCopyPixels)
        return nullptr;
    const qint64 pixels = qint64(area.width()) * area.height();
    if (kept.size() >= GlowCopyLimit || bytes + pixels > GlowCopyBytes) {
        kept.clear();
        bytes = 0;
    }
    // Only the coverage is kept, so only the coverage is drawn and blurred.
    QImage filled(area.size(), QImage::Format_Alpha8);
    if (filled.isNull())
        return nullptr;
    filled.fill(Qt::transparent);
    {
        QImage canvas = standIn(filled);
        QPainter inner(&canvas);
        inner.setRenderHint(QPainter::Antialiasing);
        inner.translate(QPointF(phase) / Phases - QPointF(area.topLeft()));
        inner.scale(scale, scale);
        inner.setPen(Qt::NoPen);
        inner.setBrush(Qt::white);
        inner.drawPath(word.path);
    }
    SoftBlur::applyAlpha(filled, radius);
    auto copy = std::make_shared<const GlowCopy>(
        GlowCopy{filled, QPointF(area.topLeft()) - QPointF(phase) / Phases});
    kept.insert(key, copy);
    bytes += pixels;
    return copy;
}

// Two rows of a copy mixed, the second taking b of 256: of 255 · 256.
VELMARCH_WIDE_VECTORS void mixDown(const std::uint8_t *__restrict top,
                                   const std::uint8_t *__restrict bottom,
                                   std::uint32_t *__restrict out,
                                   int count,
                                   std::uint16_t b)
{
    const std::uint32_t a = 256u - b;
    for (int i = 0; i < count; ++i)
        out[i] = top[i] * a + bottom[i] * std::uint32_t(b);
}

// A row of a copy, mixed down, mixed across at each column's sample and
// weighed into the sums.
VELMARCH_WIDE_VECTORS void addAcross(std::uint32_t *__restrict out,
                                     const std::uint32_t *__restrict column,
                                     const int *__restrict firsts,
                                     const std::uint32_t *__restrict weights,
                                     int count,
                                     std::uint32_t weight)
{
    for (int i = 0; i < count; ++i) {
        const int x = firsts[i];
        const std::uint32_t wx = weights[i];
        // Of 255 · 256, then weighed.
        out[i] += ((column[x] * (256 - wx) + column[x + 1] * wx) >> 8) * weight;
    }
}

// The summed glows in one colour laid over a run of pixels. Where a sum
// comes to nothing the pixel is kept exactly, as multiplying by 255 gives.
VELMARCH_WIDE_VECTORS void laySums(std::uint32_t *__restrict line,
                                   const std::uint32_t *__restrict sums,
                                   int count,
                                   std::uint32_t opaque)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t a = std::min<std::uint32_t>(255, (sums[i] + (1u << 19)) >> 20);
        line[i] = DirectPixels::byteMul(opaque, a) + DirectPixels::byteMul(line[i], 255 - a);
    }
}

// One glowing word as laid this frame.
struct LaidGlow
{
    std::shared_ptr<const GlowCopy> copy;
    QPointF centre;           // the device's pixels
    double grow = 1;          // of the copy's size
    std::uint32_t weight = 0; // its strength, of 4096
};

// The glows' copies resampled, summed and laid over the target in one
// colour: the same as blurring the words filled together, since their
// outlines do not overlap and blurring adds. Returns where it may have drawn,
// in the target's pixels.
QRect layGlows(const DirectPixels::Target &target, const QList<LaidGlow> &glows, QRgb colour)
{
    const QRect image = target.image->rect();
    QRect whole;
    QList<QRect> reaches;
    for (const LaidGlow &glow : glows) {
        const QSizeF size = QSizeF(glow.copy->coverage.size()) * glow.grow;
        const QRect reach = QRectF(glow.centre + glow.copy->corner * glow.grow, size).toAlignedRect()
                            & image;
        reaches.append(reach);
        whole |= reach;
    }
    const QRegion area = target.allowed & whole;
    if (area.isEmpty())
        return {};
    const QRect bounds = area.boundingRect();
    static std::vector<std::uint32_t> sums;
    static std::vector<int> firstColumn;
    static std::vector<std::uint32_t> columnWeight;
    static std::vector<std::uint32_t> mixed;
    sums.assign(std::size_t(bounds.width()) * std::size_t(bounds.height()), 0);
    for (qsizetype g = 0; g < glows.size(); ++g) {
        const LaidGlow &glow = glows.at(g);
        const QRect reach = reaches.at(g) & bounds;
        if (reach.isEmpty() || glow.weight == 0)
            continue;
        const QImage &coverage = glow.copy->coverage;
        const int width = coverage.width();
        const int height = coverage.height();
        // Where each column samples the copy: a pixel's middle taken back
        // through the glow's place and size, less half a copy pixel.
        const auto source = [&](int pixel, double centre, double corner) {
            return (pixel + 0.5 - centre) / glow.grow - corner - 0.5;
        };
        // The copy's outer pixels are clear (its margin outreaches the
        // blur), so only pixels whose samples lie wholly inside it are summed.
        int left = reach.left();
        int right = reach.right();
        while (left <= right && source(left, glow.centre.x(), glow.copy->corner.x()) < 0)
            ++left;
        while (right >= left && source(right, glow.centre.x(), glow.copy->corner.x()) >= width - 1)
            --right;
        if (left > right)
            continue;
        const int count = right - left + 1;
        firstColumn.resize(std::size_t(count));
        columnWeight.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const double at = source(left + i, glow.centre.x(), glow.copy->corner.x());
            const double low = std::floor(at);
            firstColumn[std::size_t(i)] = std::clamp(int(low), 0, width - 2);
            columnWeight[std::size_t(i)] = std::uint32_t(std::lround((at - low) * 256));
        }
        const int from = firstColumn.front();
        const int to = firstColumn.back() + 1;
        mixed.resize(std::size_t(to - from + 1));
        for (int y = reach.top(); y <= reach.bottom(); ++y) {
            const double at = source(y, glow.centre.y(), glow.copy->corner.y());
            if (at < 0 || at >= height - 1)
                continue;
            const double low = std::floor(at);
            const int row = std::min(int(low), height - 2);
            const auto wy = std::uint16_t(std::lround((at - low) * 256));
            // Down first over the columns the row samples, then across.
            mixDown(coverage.constScanLine(row) + from,
                    coverage.constScanLine(row + 1) + from,
                    mixed.data(),
                    to - from + 1,
                    wy);
            std::uint32_t *out = sums.data()
                                 + std::size_t(y - bounds.top()) * std::size_t(bounds.width())
                                 + std::size_t(left - bounds.left());
            addAcross(out,
                      mixed.data() - from,
                      firstColumn.data(),
                      columnWeight.data(),
                      count,
                      glow.weight);
        }
    }
    auto *pixels = reinterpret_cast<std::uint32_t *>(target.image->bits());
    const qsizetype stride = target.image->bytesPerLine() / 4;
    const std::uint32_t opaque = colour | 0xff000000u;
    for (const QRect &part : area) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::uint32_t *line = pixels + qsizetype(y) * stride;
            const std::uint32_t *sum = sums.data()
                                       + std::size_t(y - bounds.top()) * std::size_t(bounds.width())
                                       - std::size_t(bounds.left());
            laySums(line + part.left(), sum + part.left(), part.width(), opaque);
        }
    }
    return bounds;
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
        double base; // the size before the swell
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
            poses.append({outline, {x, y}, gs, gs, (0.35 + 0.65 * E) * p, 1, 0});
        } else {
            poses.append({outline,
                          {x, y - 0.045 * gs * smoothstep(P)},
                          (1 + 0.035 * std::sin(std::numbers::pi * P)) * gs,
                          gs,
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
        const double radius = std::max(4.0, 0.2 * fs);
        if (const auto target = DirectPixels::target(painter, DirectPixels::Use::Blend, true)) {
            // From kept copies, blurred once per word and size.
            const double scale = target->transform.m11();
            QList<LaidGlow> laid;
            bool kept = true;
            for (const Pose &pose : poses) {
                if (pose.glowAmount <= 0.01 || pose.opacity <= 0.004 || !(pose.base > 0))
                    continue;
                // A copy for each step of the swell: scaled on the way, a
                // copy would blur further as the word grows, where the glow's
                // blur stays the same.
                const double swell = pose.size / pose.base;
                const double held = 1 + std::round((swell - 1) / SwellStep) * SwellStep;
                const QPointF centre = target->transform.map(pose.centre);
                QPoint phase;
                if (radius * scale < SharpGlow) {
                    phase = QPoint(int(std::lround((centre.x() - std::floor(centre.x())) * Phases)),
                                   int(std::lround((centre.y() - std::floor(centre.y())) * Phases)));
                }
                std::shared_ptr<const GlowCopy> copy = glowCopy(pose.outline,
                                                                pose.base * held * scale,
                                                                radius * scale,
                                                                phase);
                kept = kept && copy != nullptr;
                const double strength = 0.9 * clamp01(pose.glowAmount) * target->opacity / 256;
                laid.append({std::move(copy),
                             centre,
                             swell / held,
                             std::uint32_t(std::lround(strength * 4096))});
            }
            if (kept) {
                QColor glow = frame.glow;
                glow.setAlpha(255);
                const QRect reach = layGlows(*target, laid, glow.rgba());
                if (frame.softReach)
                    *frame.softReach |= reach;
                return;
            }
        }
        if (frame.softReach && painter.device())
            *frame.softReach = QRect(0, 0, painter.device()->width(), painter.device()->height());
        blurred(painter, radius, [&](QPainter &layer) {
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
