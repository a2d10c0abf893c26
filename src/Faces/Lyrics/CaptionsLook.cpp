/*
 * Draws one moment of the captions from the frame's time alone, keeping no state of its own. draw
 * finds the current word and its line, lets drawPrevious put the receding line underneath, then
 * places the words of the current line from a cached layout and their motions. A frame is either
 * soft or sharp: the soft pass gives the glow, the blurred bloom and the moving ghost, the sharp
 * pass the crisp words and the ghost of a still stage. Layout positions are in ems and become
 * points through em.
 */
#include "Faces/Lyrics/CaptionsLook.h"

#include "Faces/Lyrics/Glyphs.h"
#include "Faces/Lyrics/StageCache.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

using namespace LyricDrawing;
using LyricStage::Captions::LineLayout;
using LyricStage::Captions::Slot;
using LyricStage::Captions::WordMotion;

namespace CaptionsLook {

namespace {

// In seconds. The search for the current word and the glide between rows use the same lead, so the
// glide starts as its word becomes current.
constexpr double OnsetLead = 0.06;
// Seconds a line takes to leave, counted from its entry in the score's exits.
constexpr double ExitSpan = 0.56;
constexpr double Invisible = 0.004;
constexpr double Unseen = 0.006;
constexpr double SmallestSize = 0.5;
// The moving ghost shrinks to the same size (1 - 0.28), so still and moving stages agree.
constexpr double GhostScale = 0.72;

// Narrow and upright stages get letters a tenth larger, before the width limit in em applies.
double boost(const LyricFrame &frame)
{
    return frame.aspect() < 1.25 ? 1.1 : 1;
}

// The last word whose onset has come.
std::optional<int> currentWord(const LyricFrame &frame)
{
    return frame.score.current(frame.time, OnsetLead);
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// One word of a line in the plain manner the ghost, the still copy and the
// bloom share: its outline and symbol in one colour.
void plainWord(QPainter &painter,
               const LyricFrame &frame,
               const Slot &slot,
               QPointF boxCentre,
               double size,
               double opacity)
{
    if (opacity <= Invisible || size <= SmallestSize)
        return;
    const LyricStage::Word &word = frame.score.words.at(slot.wordIndex);
    const Glyphs::Word outline = Glyphs::word(word.text, frame.font, false);
    const double wordW = outline.width * size;
    // The box holds the word and, if there is one, a symbol. At size 100 a word 2 ems wide gives
    // wordW 200 and boxW 276, so the word's centre lies 38 left of the box's centre and the
    // symbol's 108 right of it.
    const double boxW = wordW + (word.symbol ? 0.76 * size : 0);
    painter.save();
    // Multiplied into the painter's opacity, since setOpacity replaces the value instead of
    // combining with it.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setBrush(frame.ink);
    fillWord(painter, outline, {boxCentre.x() - boxW / 2 + wordW / 2, boxCentre.y()}, size);
    if (word.symbol)
        symbol(painter,
               *word.symbol,
               {boxCentre.x() + boxW / 2 - 0.3 * size, boxCentre.y() - 0.01 * size},
               0.52 * size,
               frame.ink);
    painter.restore();
}

// Needs line to be at least 1, as it reads the exit and the layout of line - 1.
void drawPrevious(QPainter &painter, const LyricFrame &frame, int line)
{
    const QList<double> &exits = frame.score.exits;
    const double t = frame.time;
    const double prevLin = clamp01((t - exits.at(line - 1)) / ExitSpan);
    const double curLeave = smootherstep((t - exits.at(line)) / ExitSpan);
    // The ghost comes in over the first 45% of its own line's exit, about 0.25 s, and is gone once
    // the current line's eased exit reaches 0.55.
    const double ghostVis = (1 - smootherstep(curLeave / 0.55)) * smootherstep(prevLin / 0.45);
    const LineLayout prev = StageCache::captionLayout(frame.score,
                                                      line - 1,
                                                      frame.font,
                                                      frame.aspect());
    // Goes on while the line is still receding, even if ghostVis is near 0: at the start of the
    // exit the opacity below comes from the other term.
    if (prev.wordSlots.isEmpty() || !(ghostVis > Unseen || prevLin < 0.999))
        return;
    const double emPrev = em(prev, frame);
    const double W = frame.size.width();
    const double H = frame.size.height();
    const double u = frame.unit;

    // A still stage has no receding: the ghost stands at its final place and size, drawn once in
    // the sharp pass, and fades as the current line leaves.
    if (frame.still) {
        if (frame.soft)
            return;
        const double f = GhostScale;
        for (const Slot &slot : prev.wordSlots) {
            plainWord(painter,
                      frame,
                      slot,
                      {W / 2 + slot.x * emPrev * f, 0.52 * H - 0.23 * u + slot.y * emPrev * f},
                      slot.emphasis * emPrev * f,
                      0.2 * (1 - curLeave));
        }
        return;
    }
    if (!frame.soft)
        return;
    // Fast at first, then settling: at prevLin 0.2, after 0.11 s, rise is already 1 - 0.8^5 =
    // 0.67.
    const double rise = 1 - std::pow(1 - prevLin, 5);
    const double f = 1 - 0.28 * rise;
    const double y0 = 0.52 * H - 0.23 * u * rise;
    // Starts at 0.38, where the line was being sung, and settles at 0.24 when rise and ghostVis
    // are both 1.
    const double opacity = 0.38 * (1 - rise) + 0.24 * ghostVis;
    if (opacity <= Invisible)
        return;
    blurred(painter, std::max(0.055 * emPrev, 3.5), [&](QPainter &layer) {
        for (const Slot &slot : prev.wordSlots) {
            plainWord(layer,
                      frame,
                      slot,
                      {W / 2 + slot.x * emPrev * f, y0 + slot.y * emPrev * f},
                      slot.emphasis * emPrev * f,
                      opacity);
        }
    });
}

QColor highlight(const LyricFrame &frame)
{
    return frame.theme.isNight ? frame.ink : frame.glow;
}

} // namespace

double em(const LineLayout &layout, const LyricFrame &frame)
{
    const double maxW = 0.82 * frame.size.width();
    // The size at which the widest row fills 82% of the stage: with 1000 points and a row of 10
    // ems, 82. Rows of 1 em or less skip the division, so a tiny or zero width can't blow up the
    // result.
    const double fit = layout.maxRowWidth > 1 ? maxW / layout.maxRowWidth : maxW;
    return std::min(layout.scaleRatio * frame.unit * boost(frame), fit);
}

void draw(QPainter &painter, const LyricFrame &frame)
{
    const std::optional<int> current = currentWord(frame);
    if (!current)
        return;
    const LyricStage::Score &score = frame.score;
    const double t = frame.time;
    const int c = *current;
    const int line = score.words.at(c).line;
    if (line < 0 || line >= score.lines.size())
        return;

    // Comes before the checks on the current line, so the ghost is drawn even when that line has
    // faded out or has no slots.
    if (line >= 1)
        drawPrevious(painter, frame, line);

    const double lineVis = 1 - smoothstep(smootherstep((t - score.exits.at(line)) / ExitSpan));
    if (lineVis <= Invisible)
        return;
    const LineLayout layout = StageCache::captionLayout(score, line, frame.font, frame.aspect());
    if (layout.wordSlots.isEmpty())
        return;
    const double size = em(layout, frame);
    // Points into layout, so the result must not outlive it; null if the word has no slot in this
    // line.
    const auto slotOf = [&layout](int word) -> const Slot * {
        for (const Slot &slot : layout.wordSlots) {
            if (slot.wordIndex == word)
                return &slot;
        }
        return nullptr;
    };

    // Keep the row being sung near the middle, gliding when it changes.
    double shift = 0;
    if (!frame.still) {
        if (const Slot *slot = slotOf(c)) {
            double followY = slot->y;
            // The first word of a line has no word before it here, so a new line starts without a
            // glide.
            const Slot *before = c > score.lines.at(line).begin ? slotOf(c - 1) : nullptr;
            if (before && before->y != slot->y) {
                // The glide takes 0.52 s from the moment the word becomes current, easing out like
                // the ghost.
                const double q = clamp01((t - (score.words.at(c).start - OnsetLead)) / 0.52);
                followY = before->y + (slot->y - before->y) * (1 - std::pow(1 - q, 5));
            }
            // Follows the row by 16% of its offset, not fully: at size 100, going from a row at y
            // -0.6 to one at 0.6 moves the block from +9.6 to -9.6 points.
            shift = -0.16 * followY * size;
        }
    }
    const double X = frame.size.width() / 2;
    const double Y = 0.53 * frame.size.height() + shift;

    // Runs parallel to layout.wordSlots: both passes below pair the two lists by index.
    QList<WordMotion> motions;
    motions.reserve(layout.wordSlots.size());
    for (const Slot &slot : layout.wordSlots)
        motions.append(LyricStage::Captions::motion(score, slot.wordIndex, t, frame.still));

    if (frame.soft) {
        const LyricGlow glow{QPointF(X, Y),
                             0.55 * frame.unit,
                             {{0, withAlpha(frame.accentTint, frame.theme.isNight ? 0.09 : 0.14)},
                              {1, withAlpha(frame.accentTint, 0)}},
                             painter.opacity() * lineVis};
        // With a list in the frame the glow is handed on for painting elsewhere; otherwise it is
        // painted here, under the bloom.
        if (frame.glows)
            frame.glows->append(glow);
        else
            GlowPicture::paint(painter, glow);

        bool blooming = false;
        for (const WordMotion &m : motions)
            blooming = blooming || m.softAlpha > Unseen;
        // Spares the blur, which would otherwise run over an empty layer.
        if (!blooming)
            return;
        blurred(painter, std::max(0.1 * size, 4.5), [&](QPainter &layer) {
            for (qsizetype i = 0; i < layout.wordSlots.size(); ++i) {
                const Slot &slot = layout.wordSlots.at(i);
                const WordMotion &m = motions.at(i);
                if (m.softAlpha <= Unseen)
                    continue;
                // The motion's scale goes into the letter size but not into the position, so a
                // word grows about its own centre.
                const double s = slot.emphasis * size * m.scale;
                plainWord(layer,
                          frame,
                          slot,
                          {X + slot.x * size, Y + (slot.y + m.yOffset) * size},
                          s,
                          m.alpha * m.softAlpha * lineVis);
            }
        });
        return;
    }

    // The stage's own opacity (presence, pause) carries through.
    const double base = painter.opacity();
    for (qsizetype i = 0; i < layout.wordSlots.size(); ++i) {
        const Slot &slot = layout.wordSlots.at(i);
        const WordMotion &m = motions.at(i);
        const double opacity = m.alpha * m.sharpAlpha * lineVis;
        if (opacity <= Invisible)
            continue;
        const double s = slot.emphasis * size * m.scale;
        if (s <= SmallestSize)
            continue;
        const LyricStage::Word &word = score.words.at(slot.wordIndex);
        // A symbol fades in from 0.03 s before its word starts to 0.13 s after; on a still stage
        // it is there at once.
        const double sweep = frame.still ? 1 : smoothstep((t - (word.start - 0.03)) / 0.16);
        const Glyphs::Word outline = Glyphs::word(word.text, frame.font, false);
        const double wordW = outline.width * s;
        const double boxW = wordW + (word.symbol ? 0.76 * s : 0);
        const double cx = X + slot.x * size;
        const double cy = Y + (slot.y + m.yOffset) * size;
        const double gx = cx - boxW / 2 + wordW / 2;

        // Clip and opacity belong to one word and must not leak into the next. The clip edge
        // leaves out the motion's yOffset and scale, so it stays put while the word moves past it.
        painter.save();
        // The word rises out from behind an edge just under its row.
        if (!frame.still && m.progress < 0.85)
            painter.setClipRect(QRectF(0,
                                       0,
                                       frame.size.width(),
                                       Y + slot.y * size + 0.58 * slot.emphasis * size),
                                Qt::IntersectClip);
        // A word held long enough gets a faint black copy 0.04 em below it as a shadow, drawn
        // first so the word covers it; night themes go without.
        if (m.hold > 0.2 && !frame.theme.isNight) {
            painter.setOpacity(base * 0.34 * opacity);
            painter.setBrush(Qt::black);
            fillWord(painter, outline, {gx, cy + 0.04 * s}, s);
        }
        painter.setOpacity(base * opacity);
        painter.setBrush(frame.ink);
        fillWord(painter, outline, {gx, cy}, s);
        if (word.symbol && sweep > Invisible && opacity * sweep > Invisible) {
            painter.setOpacity(base * opacity * sweep);
            symbol(painter,
                   *word.symbol,
                   {cx + boxW / 2 - 0.3 * s, cy - 0.01 * s},
                   0.52 * s,
                   m.hold > 0.35 ? highlight(frame) : frame.ink);
        }
        painter.restore();
    }
}

} // namespace CaptionsLook
