#pragma once

#include "Core/Lyrics/Lyrics.h"
#include "Sources/LyricsLookup.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

// What the lyrics model needs to know of the playing item, filled in from
// the now-playing model by whoever connects the two.
struct LyricsPlaying
{
    bool isPlayingState = false; // the now-playing state is "playing" (paused items included)
    std::optional<bool> isSong;
    bool fromMusicPlayer = false;
    QString title;
    QString artist;
    std::optional<double> duration;
};

// The synced-lyrics state of the song one Now Playing face shows. Results
// that will not change are shared by every model of the process.
class LyricsModel final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Idle, Loading, Found, Missing, Instrumental, Unreachable };

    struct State
    {
        Kind kind = Kind::Idle;
        std::optional<Lyrics> lyrics; // Found only

        bool operator==(const State &) const = default;
    };

    struct Song
    {
        QString title;
        QString artist;
        std::optional<double> duration; // finite and > 0 only

        bool operator==(const Song &) const = default;

        // None unless a lyric look is showing a song from a music player.
        static std::optional<Song> forLookup(const LyricsPlaying &playing,
                                             bool lookShowsLyrics,
                                             bool showing);
        static std::optional<double> usableDuration(std::optional<double> duration);
    };

    // Waits the given seconds, then calls wake. Stale wakes are ignored.
    using Sleep = std::function<void(double seconds, std::function<void()> wake)>;
    using Jitter = std::function<double()>;

    static constexpr qsizetype knownLimit = 200;
    // The shared results are bounded by their size too: one document, and all together.
    static constexpr qsizetype knownDocumentBytes = 2 * 1024 * 1024;
    static constexpr qsizetype knownBytes = 16 * 1024 * 1024;

    explicit LyricsModel(LyricsFetch &fetch,
                         QUrl base = LyricsSource::defaultBaseUrl(),
                         Sleep sleep = {},
                         Jitter jitter = {},
                         QObject *parent = nullptr);

    State state() const { return m_state; }
    std::optional<Song> song() const { return m_song; }

    // Loading for any item but this model's song.
    State stateFor(const QString &title,
                   const QString &artist,
                   std::optional<double> duration) const;

    // A new song replaces the running lookup; none changes nothing.
    void load(const std::optional<Song> &song);
    // Stops lookups and waits without touching the state, as when the face goes.
    void stop();

    // Wait before the next try after n unreachable answers, before the factor J.
    static double backoff(std::optional<double> retryAfter, int n);
    static qsizetype knownCount();
    static qsizetype knownTotalBytes();

signals:
    void stateChanged();
    void songChanged();

private:
    void lookup();
    void answered(const LyricsSource::Outcome &outcome);
    void setState(State state);
    static void remember(const Song &song, const State &state);

    LyricsLookup m_lookup;
    Sleep m_sleep;
    Jitter m_jitter;
    State m_state;
    std::optional<Song> m_song;
    int m_failures = 0;
    quint64 m_run = 0;
    bool m_active = false; // between load and stop
    bool m_gaveUp = false; // the service asked for a wait too long to keep for this song
};

size_t qHash(const LyricsModel::Song &song, size_t seed = 0);
