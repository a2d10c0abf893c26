#pragma once

#include "Core/Lyrics/LyricScore.h"

#include <QPointF>

#include <cstdint>

namespace LyricStage {

// SplitMix64: the dust must look random yet be the same every frame and run.
struct Seeded
{
    std::uint64_t state = 0;

    explicit Seeded(std::uint64_t seed)
        : state(seed)
    {}
    std::uint64_t next();

    // A number in [0, 1) that depends only on n and the stream k.
    static double unit(std::uint64_t n, std::uint64_t k);
};

// When the stardust look gathers, shows and fades each line.
namespace Stardust {

// When line i starts to gather out of dust.
double gather(const Score &score, int line);
// When the still variant fades line i out.
TimeRange fadeOut(const Score &score, int line);
// The line on stage in the moving variant.
std::optional<int> line(const Score &score, double at);
// The line on stage in the still variant.
std::optional<int> textLine(const Score &score, double at);
// The spans in which the still variant changes.
QList<TimeRange> textSpans(const Score &score);
// Where mote i of a line scatters to, in unit coordinates of the canvas.
QPointF scatter(std::int64_t mote, std::int64_t line);

} // namespace Stardust
} // namespace LyricStage
