#pragma once

#include "Core/Lyrics/LyricsSource.h"
#include "Platform/LyricsFetch.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <optional>

// One song's lyrics search: the title as given, then the title without its
// version decorations a moment later, then one outcome. Answers are decoded,
// matched and ranked on a worker thread; the outcome is reported on the
// lookup's own thread, and never for a search that was replaced or cancelled.
class LyricsLookup final : public QObject
{
    Q_OBJECT

public:
    // What one answer of the service says about the song.
    struct Verdict
    {
        enum class Kind { Chosen, Malformed, Incomplete, NoMatch };
        Kind kind = Kind::NoMatch;
        LyricsSource::Outcome outcome; // Chosen only

        bool operator==(const Verdict &) const = default;
    };

    // Decodes an answer and picks its record; safe on any thread.
    static Verdict judge(const QByteArray &body,
                         const QString &title,
                         const QString &artist,
                         std::optional<double> duration);

    explicit LyricsLookup(LyricsFetch &fetch,
                          QUrl base = LyricsSource::defaultBaseUrl(),
                          QObject *parent = nullptr);

    // Replaces a search still running, which then reports cancelled.
    void start(const QString &title, const QString &artist, std::optional<double> duration);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void finished(const LyricsSource::Outcome &outcome);

private:
    void sendQuery();
    void answered(const LyricsFetchResult &result);
    void judged(const Verdict &verdict, std::optional<double> retryAfter);
    void finish(LyricsSource::Outcome outcome);

    LyricsFetch &m_fetch;
    QUrl m_base;
    QTimer m_pause;
    QString m_title;
    QString m_artist;
    std::optional<double> m_duration;
    QStringList m_queries;
    qsizetype m_next = 0;
    bool m_running = false;
    quint64 m_run = 0; // a worker's verdict counts only for the run it was asked in
};
