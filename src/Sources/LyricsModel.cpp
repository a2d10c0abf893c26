/*
 * Keeps the lyrics state of the current song and retries while the service cannot be reached.
 * load() takes the state from a cache or starts m_lookup, whose outcome comes back through
 * answered(): a definite one is shown and remembered, a failure leads to a timed new lookup. The
 * cache is shared by all models of the process and has no lock, so they must live on one thread.
 * m_run marks which wait is still wanted, and each stop() voids the earlier ones.
 */
#include "Sources/LyricsModel.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

using LyricsSource::Outcome;
using LyricsSource::OutcomeKind;

namespace {

QHash<LyricsModel::Song, LyricsModel::State> &known()
{
    static QHash<LyricsModel::Song, LyricsModel::State> s_known;
    return s_known;
}

constexpr double s_longestWait = 4294967295.0;

// QTimer holds about 24.8 days at most, so longer waits are chained.
void timerSleep(QObject *context, double seconds, std::function<void()> wake)
{
    const double ms = seconds * 1000.0;
    // A wait of 3000000 seconds first sleeps 2147483.647, then calls itself with the remaining
    // 852516.353. The context owns the chain: once it is destroyed, no timer fires.
    if (ms > INT_MAX) {
        QTimer::singleShot(INT_MAX, context, [context, seconds, wake = std::move(wake)]() mutable {
            timerSleep(context, seconds - INT_MAX / 1000.0, std::move(wake));
        });
        return;
    }
    // Rounded up, so that a fraction of a millisecond does not shorten the wait.
    QTimer::singleShot(int(std::ceil(ms)), Qt::PreciseTimer, context, std::move(wake));
}

} // namespace

size_t qHash(const LyricsModel::Song &song, size_t seed)
{
    // The -1 stands for no duration; usableDuration() lets only positive values through, so the
    // two do not mix.
    return qHashMulti(seed, song.title, song.artist, song.duration.value_or(-1.0));
}

std::optional<double> LyricsModel::Song::usableDuration(std::optional<double> duration)
{
    // Zero, negative, infinite and NaN lengths all become "unknown". NaN would also differ from
    // itself, so the song would never equal its own copy and each load() would start over.
    if (duration && std::isfinite(*duration) && *duration > 0)
        return duration;
    return std::nullopt;
}

std::optional<LyricsModel::Song> LyricsModel::Song::forLookup(const LyricsPlaying &playing,
                                                              bool lookShowsLyrics,
                                                              bool showing)
{
    // A player that does not say whether this is a song counts as not playing one.
    if (!lookShowsLyrics || !showing || !playing.isPlayingState || !playing.isSong.value_or(false)
        || !playing.fromMusicPlayer)
        return std::nullopt;
    return Song{playing.title, playing.artist, usableDuration(playing.duration)};
}

LyricsModel::LyricsModel(LyricsFetch &fetch, QUrl base, Sleep sleep, Jitter jitter, QObject *parent)
    : QObject(parent)
    , m_lookup(fetch, std::move(base))
    , m_sleep(std::move(sleep))
    , m_jitter(std::move(jitter))
{
    if (!m_sleep) {
        m_sleep = [this](double seconds, std::function<void()> wake) {
            timerSleep(this, seconds, std::move(wake));
        };
    }
    // The default stretches a wait by up to 30 percent and never shortens it, so a wait the server
    // asked for is still kept.
    if (!m_jitter)
        m_jitter = [] { return 1.0 + QRandomGenerator::global()->generateDouble() * 0.3; };
    connect(&m_lookup, &LyricsLookup::finished, this, &LyricsModel::answered);
}

LyricsModel::State LyricsModel::stateFor(const QString &title,
                                         const QString &artist,
                                         std::optional<double> duration) const
{
    // The duration is cleaned as in forLookup(), so a caller passing 0 still matches a song stored
    // without one.
    if (m_song && m_song->title == title && m_song->artist == artist
        && m_song->duration == Song::usableDuration(duration))
        return m_state;
    return {Kind::Loading, std::nullopt};
}

void LyricsModel::load(const std::optional<Song> &song)
{
    if (!song)
        return;
    // Faces ask again every frame: the same song keeps its search (or its wait), and a
    // search that gave up stays given up until the song changes.
    if ((m_active || m_gaveUp) && m_song == song)
        return;
    // Must come before m_song changes: the cancelled outcome belongs to the old song, and
    // answered() ignores it. It also clears m_active, which is therefore set afterwards.
    stop();
    m_active = true;
    if (m_song != song) {
        m_song = song;
        m_gaveUp = false;
        emit songChanged();
    }
    // After a hit m_active stays true, so repeated calls for this song return early without a new
    // search.
    const auto cached = known().constFind(*song);
    if (cached != known().constEnd()) {
        setState(*cached);
        return;
    }
    setState({Kind::Loading, std::nullopt});
    m_failures = 0;
    lookup();
}

void LyricsModel::stop()
{
    // A sleep already handed out cannot be taken back; its wake finds another run number and does
    // nothing.
    ++m_run;
    m_active = false;
    m_lookup.cancel();
}

void LyricsModel::lookup()
{
    m_lookup.start(m_song->title, m_song->artist, m_song->duration);
}

double LyricsModel::backoff(std::optional<double> retryAfter, int n)
{
    // Without a usable Retry-After the waits are 20, 40, 80 and then 120 seconds. A value of 10
    // gives 10, 20, 40 and so on up to 120, and 0 gives 5. A value of 300 stays 300, since the
    // outer maximum never goes below what the server asked. The exponent stops at 8, which keeps
    // the power small.
    const bool usable = retryAfter && std::isfinite(*retryAfter) && *retryAfter >= 0;
    const double r = usable ? *retryAfter : 0.0;
    const double b = usable ? *retryAfter : 20.0;
    return std::max(r, std::min(std::max(b * std::pow(2.0, std::min(n, 8)), 5.0), 120.0));
}

void LyricsModel::answered(const Outcome &outcome)
{
    switch (outcome.kind) {
    case OutcomeKind::Cancelled:
        return;
    case OutcomeKind::Unreachable: {
        // m_failures is raised only further down, so the first failure waits with exponent 0.
        const double wait = backoff(outcome.retryAfter, m_failures) * m_jitter();
        if (wait > s_longestWait) {
            // Given up: asked again only for another song.
            m_active = false;
            m_gaveUp = true;
            setState({Kind::Unreachable, std::nullopt});
            return;
        }
        // The first failure still reads as loading while it waits.
        if (m_failures >= 1)
            setState({Kind::Unreachable, std::nullopt});
        // The count runs on until load() starts another search, so each failure in a row waits
        // longer, up to the limit.
        ++m_failures;
        const quint64 run = m_run;
        m_sleep(wait, [this, run] {
            if (run == m_run)
                lookup();
        });
        // Leaves before remember(): a failure is not an answer about the song and must not be
        // cached.
        return;
    }
    case OutcomeKind::Found:
        setState({Kind::Found, outcome.lyrics});
        break;
    case OutcomeKind::Instrumental:
        setState({Kind::Instrumental, std::nullopt});
        break;
    case OutcomeKind::Missing:
        setState({Kind::Missing, std::nullopt});
        break;
    }
    // Only found, instrumental and missing get here. m_active stays true, so load() does not ask
    // again for the same song.
    remember(*m_song, m_state);
}

void LyricsModel::remember(const Song &song, const State &state)
{
    // A document too large to keep would push out a hundred ordinary ones; the face that
    // found it still shows it.
    const qsizetype bytes = state.lyrics ? state.lyrics->approximateBytes() : 0;
    // An equal size is still kept; states without lyrics count as 0 bytes.
    if (bytes > knownDocumentBytes)
        return;
    // When either limit would be passed, the whole cache is emptied rather than single songs
    // picked out. Models keep their own m_state, so what they show does not change.
    if (known().size() >= knownLimit || knownTotalBytes() + bytes > knownBytes)
        known().clear();
    known().insert(song, state);
}

void LyricsModel::setState(State state)
{
    // An unchanged state sends no signal, so repeated failures do not make the listeners update
    // again.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

qsizetype LyricsModel::knownCount()
{
    return known().size();
}

qsizetype LyricsModel::knownTotalBytes()
{
    qsizetype total = 0;
    // Added up afresh on each call, so there is no running total to keep in step with inserts and
    // clears.
    for (const State &state : std::as_const(known()))
        total += state.lyrics ? state.lyrics->approximateBytes() : 0;
    return total;
}
