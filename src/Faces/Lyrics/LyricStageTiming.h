#pragma once

#include "Core/Look/RGB.h"
#include "Core/Lyrics/LyricScore.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Sources/LyricsModel.h"

#include <QList>
#include <QString>

#include <optional>

// What the lyric stage decides before anything is drawn: where in the song it
// is, when it must draw, and what it says instead of lyrics.
namespace LyricStage {

struct Position
{
    double time = 0; // seconds into the song, within the song
    double duration = 0;
};

// The lyric time at `now` (seconds since 1970), the delay making lyrics later
// while playing; none when the player does not say where in the song it is.
std::optional<Position> position(const NowPlayingInfo &info, double now, double delay);

// The wall-clock moments the stage wakes, and the spans in which it draws.
struct AnimationSchedule
{
    QList<double> wakes;
    QList<TimeRange> intervals; // half-open: lower <= t < upper

    static AnimationSchedule spans(const QList<TimeRange> &moving,
                                   const std::optional<Position> &at,
                                   double now);
    bool isMoving(double when) const;
};

// The line shown to the screen reader, else the title and artist.
QString spoken(const Score *score, std::optional<double> at, const NowPlayingInfo &info);
// What replaces the lyrics, if anything.
std::optional<QString> note(const LyricsModel::State &lyrics, const NowPlayingInfo &info);

// The album accent: the palette colour with the largest spread, brightened
// until its largest component is 1.
std::optional<RGB> lively(const std::optional<QList<RGB>> &palette);

} // namespace LyricStage
