/*
 * Breaks one lyric line into at most three centred rows and works out how each word looks at a
 * given moment. `layout` scales the measured widths, picks a row count, lets `partition` choose
 * the breaks and `visualRows` the display order, then places the words in ems. `motion` works
 * apart from that: it reads word times and weights from the score and returns an offset, a scale
 * and opacities. Neither keeps state between calls, so equal input gives equal results in any
 * order of calls.
 */
#include "Faces/Lyrics/LyricCaptions.h"

#include "Faces/Lyrics/LyricFrame.h"

#include <QFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace LyricStage::Captions {

using LyricDrawing::clamp01;
using LyricDrawing::smootherstep;

namespace {

constexpr double MinorEmphasis = 0.92;
constexpr double IconRoom = 0.16 + 0.6;
constexpr double OnsetLead = 0.06;
constexpr double RiseSpan = 0.46;
constexpr double HoldRelax = 0.4;
constexpr double StillFade = 0.18;
// An em past the row limit costs as much as six ems of unevenness, so fitting usually outweighs
// balance.
constexpr double OverflowCost = 6;

double runWidth(const QList<double> &widths, qsizetype from, qsizetype to, double space)
{
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += widths.at(i);
    // An empty range would count minus one gaps; held at zero, its width is 0.
    return sum + double(std::max<qsizetype>(0, to - from - 1)) * space;
}

} // namespace

// Tries every break and keeps the cheapest: unevenness of the rows plus penalties. With widths 1,
// 1, 1, 3, a gap of 0.34 and room to spare, two rows break after the second word: 2.34 against
// 4.34 costs 2.0, while the more even 3.68 against 3 costs 0.68 plus 1.6 for leaving the last word
// alone.
QList<WordRange> partition(
    const QList<double> &widths, const QList<bool> &minor, double space, int rows, double maxWidth)
{
    const int n = int(widths.size());
    const auto overflow = [maxWidth](double w) { return std::max(0.0, w - maxWidth); };
    // `minor` may be shorter than `widths`: words past its end count as not minor.
    const auto isMinor = [&minor](int i) { return i < minor.size() && minor.at(i); };
    if (rows < 2 || n < 2)
        return {{0, n}};

    if (rows == 2) {
        int best = 1;
        double bestCost = INFINITY;
        for (int k = 1; k < n; ++k) {
            const double w1 = runWidth(widths, 0, k, space);
            const double w2 = runWidth(widths, k, n, space);
            double cost = std::abs(w1 - w2) + OverflowCost * (overflow(w1) + overflow(w2));
            if (n >= 4 && n - k == 1)
                cost += 1.6;
            if (isMinor(k - 1))
                cost += 2.2;
            // Strictly less, so on a tie the earliest break stays.
            if (cost < bestCost) {
                bestCost = cost;
                best = k;
            }
        }
        return {{0, best}, {best, n}};
    }

    // Two words cannot fill three rows, so the last range is empty; `layout` asks for a single row
    // with so few words.
    if (n == 2)
        return {{0, 1}, {1, 2}, {2, 2}};
    int bestI = 1;
    int bestJ = 2;
    double bestCost = INFINITY;
    // These bounds leave at least one word in each of the three rows.
    for (int i = 1; i <= n - 2; ++i) {
        for (int j = i + 1; j <= n - 1; ++j) {
            const double w[3] = {runWidth(widths, 0, i, space),
                                 runWidth(widths, i, j, space),
                                 runWidth(widths, j, n, space)};
            const auto [low, high] = std::minmax({w[0], w[1], w[2]});
            double cost = high - low
                          + OverflowCost * (overflow(w[0]) + overflow(w[1]) + overflow(w[2]));
            if (n >= 6 && n - j == 1)
                cost += 1.4;
            if (isMinor(i - 1))
                cost += 2.0;
            if (isMinor(j - 1))
                cost += 2.0;
            if (cost < bestCost) {
                bestCost = cost;
                bestI = i;
                bestJ = j;
            }
        }
    }
    return {{0, bestI}, {bestI, bestJ}, {bestJ, n}};
}

QList<QList<int>> visualRows(const QList<WordRange> &rows, const QList<Word> &lineWords)
{
    // Each word's anchor is its first letter or digit in the joined text; the
    // shaped line tells where each anchor's caret sits, left to right.
    QString joined;
    QList<int> starts;
    QList<int> ends;
    QList<int> anchors;
    for (const Word &word : lineWords) {
        if (!joined.isEmpty())
            joined += u' ';
        starts.append(int(joined.size()));
        int anchor = int(joined.size());
        for (qsizetype i = 0; i < word.text.size(); ++i) {
            // Leading punctuation takes its direction from its surroundings and could land away
            // from the word. A word without a letter or digit keeps its first character as anchor.
            if (word.text.at(i).isLetterOrNumber()) {
                anchor += int(i);
                break;
            }
        }
        anchors.append(anchor);
        joined += word.text;
        ends.append(int(joined.size()));
    }

    QList<QList<int>> order;
    for (const WordRange &row : rows) {
        QList<int> logical;
        for (int p = row.begin; p < row.end; ++p)
            logical.append(p);
        // The second test also keeps `starts` and `ends` from being read past their last entry.
        if (row.end - row.begin < 2 || row.end > lineWords.size()) {
            order.append(logical);
            continue;
        }
        // Only the order of the carets is used, not their distances, so the default font will do.
        QTextLayout text(joined.mid(starts.at(row.begin),
                                    ends.at(row.end - 1) - starts.at(row.begin)),
                         QFont());
        text.beginLayout();
        QTextLine shaped = text.createLine();
        text.endLayout();
        if (!shaped.isValid()) {
            order.append(logical);
            continue;
        }
        struct Placed
        {
            double x;
            int position;
        };
        QList<Placed> placed;
        const int offset = starts.at(row.begin);
        for (int p = row.begin; p < row.end; ++p) {
            // The caret on the word's leading side: for a right-to-left word
            // that is its right edge, so take the middle of the first letter.
            const int at = anchors.at(p) - offset;
            const double before = shaped.cursorToX(at, QTextLine::Leading);
            const double after = shaped.cursorToX(at + 1, QTextLine::Leading);
            placed.append({(before + after) / 2, p});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.x < b.x;
        });
        QList<int> visual;
        for (const Placed &p : placed)
            visual.append(p.position);
        order.append(visual);
    }
    return order;
}

LineLayout layout(const WordRange &line,
                  const QList<Word> &words,
                  const QList<double> &rawWidths,
                  double maxEmWidth)
{
    const int n = line.end - line.begin;
    // A range outside the words, or a count of widths that does not match it, gives an empty
    // layout with no rows.
    if (n < 1 || rawWidths.size() != n || line.begin < 0 || line.end > words.size())
        return {};

    const QList<Word> lineWords = words.mid(line.begin, n);
    QList<double> emphasis;
    QList<double> wordWidth;
    QList<double> iconWidth;
    QList<double> boxes;
    QList<bool> minor;
    for (int i = 0; i < n; ++i) {
        const Word &word = lineWords.at(i);
        const double e = word.isMinor ? MinorEmphasis : 1 + 0.05 * word.weight;
        emphasis.append(e);
        // Widths from here on include the emphasis, in the breaks as in the slots; applying it to
        // them again would double it.
        wordWidth.append(rawWidths.at(i) * e);
        iconWidth.append(word.symbol ? IconRoom * e : 0);
        boxes.append(wordWidth.last() + iconWidth.last());
        minor.append(word.isMinor);
    }
    const double total = runWidth(boxes, 0, n, WordGap);
    // With a limit of 10, a total of 19 takes two rows and 25 takes three, but only from seven
    // words up: three to six words never get more than two rows, however long.
    int rows;
    if (total <= maxEmWidth || n < 3)
        rows = 1;
    else if (total <= 1.95 * maxEmWidth || n < 7)
        rows = 2;
    else
        rows = std::clamp(int(std::ceil(total / maxEmWidth)), 2, 3);

    const QList<WordRange> ranges = partition(boxes, minor, WordGap, rows, maxEmWidth);
    const QList<QList<int>> order = visualRows(ranges, lineWords);

    LineLayout result;
    result.rowCount = int(ranges.size());
    for (int r = 0; r < ranges.size(); ++r) {
        const double rowWidth = runWidth(boxes, ranges.at(r).begin, ranges.at(r).end, WordGap);
        // Centres the rows on zero: two rows lie at -0.62 and 0.62, three at -1.24, 0 and 1.24.
        const double y = r * RowPitch - (ranges.size() - 1) * RowPitch * 0.5;
        double left = -rowWidth / 2;
        for (const int p : order.at(r)) {
            // x is the centre of word and icon together. Boxes of 2 and 3 make a row of 5.34, so
            // their centres fall at -1.67 and 1.17.
            result.wordSlots.append({line.begin + p,
                                     r,
                                     left + boxes.at(p) / 2,
                                     y,
                                     emphasis.at(p),
                                     wordWidth.at(p),
                                     iconWidth.at(p)});
            left += boxes.at(p) + WordGap;
        }
        result.maxRowWidth = std::max(result.maxRowWidth, rowWidth);
    }
    // The slots were added in display order, which differs from word order in right-to-left text.
    std::sort(result.wordSlots.begin(), result.wordSlots.end(), [](const Slot &a, const Slot &b) {
        return a.wordIndex < b.wordIndex;
    });
    // The font shrinks as rows are added, yet the block still grows: about 0.16, 0.26 and 0.32 of
    // the stage unit high.
    result.scaleRatio = result.rowCount == 1 ? 0.128 : result.rowCount == 2 ? 0.106 : 0.086;
    result.totalHeightEm = result.rowCount * RowPitch;
    return result;
}

// `index` must be a valid word of the score. With `still` the word only fades and never moves or
// scales.
WordMotion motion(const Score &score, int index, double at, bool still)
{
    const Word &word = score.words.at(index);
    const double onset = word.start - OnsetLead;
    const double e = at - onset;
    WordMotion m;
    if (e < 0) {
        m.yOffset = still ? 0 : 0.38;
        m.scale = still ? 1 : 0.9;
        return m;
    }

    m.hold = 1;
    const int next = index + 1;
    // Only a following word in the same line releases the hold, so a line's last word stays at
    // full strength.
    if (next < score.words.size() && word.line < score.lines.size()
        && next < score.lines.at(word.line).end) {
        const double nextOnset = score.words.at(next).start - OnsetLead;
        if (at >= nextOnset)
            m.hold = 1 - smootherstep((at - nextOnset) / HoldRelax);
    }

    if (still) {
        const double g = smootherstep(e / StillFade);
        const double rest = word.isMinor ? 0.48 : 0.62;
        m.progress = g;
        m.sharpAlpha = 1;
        m.alpha = ((1 - rest) * m.hold + rest) * g;
        return m;
    }

    const double p = std::min(e / RiseSpan, 1.0);
    const double rise = 1 - std::pow(1 - p, 5);
    // A damped swing that passes 1 and settles: about 1.012 at p = 0.5. The divisor is the curve's
    // own value at p = 1, so nothing jumps when the rise ends.
    double v;
    if (p <= 0)
        v = 0;
    else if (p >= 1)
        v = 1;
    else
        v = (1 - std::cos(3.8 * p) * std::exp(-6.4 * p)) / 1.0013142381545772;
    const double lift = smootherstep(e / 0.34) * 0.032 * m.hold;
    const double swell = word.weight > 0.2
                             ? smootherstep((e - 0.16) / 0.85) * 0.03 * word.weight * m.hold
                             : 0;
    // Lift, swell and extra size all carry the hold, so a released word returns to size 1 and
    // offset 0.
    const double size = (0.022 + 0.032 * word.weight) * m.hold + 1 + swell;
    const double rest = word.isMinor ? 0.46 : 0.6;
    m.progress = p;
    m.yOffset = 0.32 * (1 - rise) - lift - 0.45 * swell;
    m.scale = (0.93 + 0.07 * v) * size;
    m.sharpAlpha = smootherstep((p - 0.06) / 0.56);
    // The soft copy peaks at p = 0.36 and is gone by 0.72, after the sharp one is complete at
    // 0.62.
    m.softAlpha = 0.72 * std::sin(std::numbers::pi * std::min(p / 0.72, 1.0));
    m.alpha = smootherstep(p / 0.34) * ((1 - rest) * m.hold + rest);
    return m;
}

} // namespace LyricStage::Captions
