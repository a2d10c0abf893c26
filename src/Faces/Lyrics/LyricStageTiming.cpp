/*
 * Works out, from the player's report and the lyric score, what the stage needs before it draws.
 * The clamped song position comes first: the schedule turns moving spans of song time into
 * wall-clock wakes and intervals around it. Frame pacing is separate and is the one part that
 * carries state from frame to frame. The text and colour helpers are pure functions of their
 * arguments.
 */
#include "Faces/Lyrics/LyricStageTiming.h"

#include <algorithm>

namespace LyricStage {

namespace {

constexpr double PresenceToSpeak = 0.5;
constexpr double SpeakLead = 0.06;

// Guards the dereferences in position() and decides the note for found lyrics, so both agree on
// when a position exists. A zero duration counts as none.
bool hasPosition(const NowPlayingInfo &info)
{
    return info.duration && *info.duration > 0 && info.elapsed && info.elapsedAt;
}

} // namespace

std::optional<Position> position(const NowPlayingInfo &info, double now, double delay)
{
    if (!hasPosition(info))
        return std::nullopt;
    // Playing, 10 s elapsed reported at 100 with a delay of 0.5 gives 12.5 at 103. Paused, the
    // delay is not applied.
    const double x = info.playing ? *info.elapsed + (now - delay - *info.elapsedAt) : *info.elapsed;
    return Position{std::clamp(x, 0.0, *info.duration), *info.duration};
}

AnimationSchedule AnimationSchedule::spans(const QList<TimeRange> &moving,
                                           const std::optional<Position> &at,
                                           double now)
{
    AnimationSchedule schedule;
    // The present moment is a wake even without a position, so the list is never empty.
    schedule.wakes.append(now);
    if (!at)
        return schedule;
    for (const TimeRange &span : moving) {
        const double lo = std::max(span.lower, at->time);
        const double hi = std::min(span.upper, at->duration);
        // Drops spans already over or starting at or past the song's end.
        if (!(hi > lo))
            continue;
        // At 12 s into the song, a span of 10 to 15 becomes now to now + 3; its start adds no
        // second wake.
        const double start = now + (lo - at->time);
        const double end = now + (hi - at->time);
        if (start > now)
            schedule.wakes.append(start);
        schedule.wakes.append(end);
        schedule.intervals.append({start, end});
    }
    return schedule;
}

bool AnimationSchedule::isMoving(double when) const
{
    return std::any_of(intervals.cbegin(), intervals.cend(), [when](const TimeRange &span) {
        return span.lower <= when && when < span.upper;
    });
}

void FramePace::record(std::chrono::nanoseconds paintTime)
{
    // The ring of slow frames is written only at full pace; once dropped, only the comfortable run
    // counts, and one longer frame restarts it. The reset clears both.
    if (!m_dropped) {
        m_slow[m_next] = paintTime > Budget;
        m_next = (m_next + 1) % Window;
        if (std::count(m_slow.cbegin(), m_slow.cend(), true) >= SlowToDrop) {
            m_dropped = true;
            m_fast = 0;
        }
        return;
    }
    m_fast = paintTime <= Comfortable ? m_fast + 1 : 0;
    if (m_fast >= FastToReturn)
        reset();
}

std::chrono::milliseconds FramePace::hold(std::chrono::milliseconds wanted) const
{
    return m_dropped ? std::max(wanted, Dropped) : wanted;
}

QString spoken(const Score *score, std::optional<double> at, const NowPlayingInfo &info)
{
    if (score && at && score->presence(*at) > PresenceToSpeak) {
        if (const std::optional<int> word = score->current(*at, SpeakLead)) {
            const int line = score->words.at(*word).line;
            if (line < score->texts.size())
                return score->texts.at(line);
        }
    }
    if (info.artist.isEmpty())
        return info.title;
    return info.title + QStringLiteral(", ") + info.artist;
}

std::optional<QString> note(const LyricsModel::State &lyrics, const NowPlayingInfo &info)
{
    switch (lyrics.kind) {
    case LyricsModel::Kind::Idle:
    case LyricsModel::Kind::Loading:
        return std::nullopt;
    case LyricsModel::Kind::Missing:
        return QStringLiteral("No timed lyrics for this song");
    case LyricsModel::Kind::Instrumental:
        return QStringLiteral("Instrumental");
    case LyricsModel::Kind::Unreachable:
        return QStringLiteral("Lyrics can't load right now");
    case LyricsModel::Kind::Found:
        if (!hasPosition(info))
            return QStringLiteral("This player doesn't say where in the song it is");
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<RGB> lively(const std::optional<QList<RGB>> &palette)
{
    if (!palette || palette->isEmpty())
        return std::nullopt;
    const auto spread = [](const RGB &c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    };
    RGB pick = palette->first();
    for (const RGB &colour : *palette) {
        if (spread(colour) > spread(pick))
            pick = colour;
    }
    // The floor keeps black from dividing by zero. Otherwise (0.2, 0.4, 0.1) becomes (0.5, 1,
    // 0.25).
    const double scale = std::max(std::max({pick.r, pick.g, pick.b}), 0.01);
    return RGB{pick.r / scale, pick.g / scale, pick.b / scale};
}

} // namespace LyricStage
