/*
 * Works out when a line of lyrics forms, shows and fades, and where dust motes lie, from nothing
 * but a Score and the time passed in. Two sets of timings sit side by side: gather and line serve
 * one, while fadeOut, textLine and textSpans serve the other. The seeded generator gives scatter
 * its repeatable numbers, so no state is kept between frames.
 */
#include "Core/Lyrics/LyricStardust.h"

#include <algorithm>
#include <limits>

namespace LyricStage {

std::uint64_t Seeded::next()
{
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double Seeded::unit(std::uint64_t n, std::uint64_t k)
{
    Seeded generator(n + k * 2654435769ULL);
    // The top 53 bits fit a double's mantissa exactly, so scaling by 2^-53 stays below 1.
    return double(generator.next() >> 11) * 0x1.0p-53;
}

namespace Stardust {

namespace {

constexpr double GatherLead = 0.75;
constexpr double GatherAfterPrevious = 0.45;
constexpr double GatherAtLatest = 0.1;
constexpr double FadeSpan = 0.25;

double firstStart(const Score &score, int line)
{
    return score.words.at(score.lines.at(line).begin).start;
}

double lastStart(const Score &score, int line)
{
    return score.words.at(score.lines.at(line).end - 1).start;
}

} // namespace

double gather(const Score &score, int line)
{
    const double first = firstStart(score, line);
    if (line == 0)
        return first - GatherLead;
    // Waits until 0.45 s after the previous line's last word begins, yet gathers at least 0.1 s
    // before its own first word. With that last word at 9.2 and this line at 10, the choice is
    // max(9.25, 9.65) = 9.65, under the limit of 9.9.
    const double m = std::max(first - GatherLead, lastStart(score, line - 1) + GatherAfterPrevious);
    return std::min(m, first - GatherAtLatest);
}

TimeRange fadeOut(const Score &score, int line)
{
    const double next = line + 1 < score.lines.size() ? firstStart(score, line + 1)
                                                      : std::numeric_limits<double>::infinity();
    const double end = std::min(next, score.exits.at(line) + FadeSpan);
    return {std::max(lastStart(score, line), end - FadeSpan), end};
}

std::optional<int> line(const Score &score, double at)
{
    // Searches from the back, so when several lines have begun to gather the latest one wins.
    for (int i = int(score.lines.size()) - 1; i >= 0; --i) {
        if (at >= gather(score, i))
            return i;
    }
    return std::nullopt;
}

std::optional<int> textLine(const Score &score, double at)
{
    const std::optional<int> word = score.current(at, 0);
    if (!word)
        return std::nullopt;
    const int line = score.words.at(*word).line;
    if (at < fadeOut(score, line).upper)
        return line;
    return std::nullopt;
}

QList<TimeRange> textSpans(const Score &score)
{
    QList<TimeRange> spans;
    for (int i = 0; i < score.lines.size(); ++i) {
        const double first = firstStart(score, i);
        const TimeRange fade = fadeOut(score, i);
        spans.append({first, std::min(fade.upper, first + FadeSpan)});
        spans.append(fade);
        for (int w = score.lines.at(i).begin; w < score.lines.at(i).end; ++w) {
            const double s = score.words.at(w).start;
            // A word's change opens 0.05 s early and is clipped to its line's span; one clipped to
            // nothing is dropped.
            const TimeRange word{std::max(first, s - 0.05), std::min(s + FadeSpan, fade.upper)};
            if (word.upper > word.lower)
                spans.append(word);
        }
    }
    return spans;
}

QPointF scatter(std::int64_t mote, std::int64_t line)
{
    // Wraps modulo 2^64, so the line before the first (-1) is fine.
    const std::uint64_t n = std::uint64_t(mote) * 625341585ULL
                            + std::uint64_t(line) * 7963307307ULL;
    return {0.04 + 0.92 * Seeded::unit(n, 1), 0.08 + 0.8 * Seeded::unit(n, 2)};
}

} // namespace Stardust
} // namespace LyricStage
