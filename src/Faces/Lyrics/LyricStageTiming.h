#pragma once

#include "Core/Look/RGB.h"
#include "Core/Lyrics/LyricScore.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Sources/LyricsModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <chrono>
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

// The pace of the stage's frames: when its recent frames took longer to
// paint than a frame of a 60 Hz screen lasts, it asks for 30 frames a second
// until they fit again with room to spare, so it does not flap.
class FramePace
{
public:
    static constexpr std::chrono::microseconds Budget{16'667};
    // Back to the look's own rate only once frames take at most this long.
    static constexpr std::chrono::microseconds Comfortable{12'500};
    static constexpr std::chrono::milliseconds Dropped{33};
    static constexpr int Window = 4;       // recent frames weighed for the drop
    static constexpr int SlowToDrop = 3;   // of them over the budget
    static constexpr int FastToReturn = 8; // comfortable frames in a row

    void record(std::chrono::nanoseconds paintTime);
    // How long to hold each frame, given the look's own hold (zero: every
    // frame of the screen); never shorter than that.
    std::chrono::milliseconds hold(std::chrono::milliseconds wanted) const;
    void reset() { *this = FramePace(); }

private:
    std::array<bool, Window> m_slow{};
    int m_next = 0;
    int m_fast = 0;
    bool m_dropped = false;
};

// The line shown to the screen reader, else the title and artist.
QString spoken(const Score *score, std::optional<double> at, const NowPlayingInfo &info);
// What replaces the lyrics, if anything.
std::optional<QString> note(const LyricsModel::State &lyrics, const NowPlayingInfo &info);

// The album accent: the palette colour with the largest spread, brightened
// until its largest component is 1.
std::optional<RGB> lively(const std::optional<QList<RGB>> &palette);

} // namespace LyricStage
