#pragma once

#include "Core/Lyrics/LyricsSource.h"
#include "Platform/LyricsFetch.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <optional>

// One song's lyrics search: the title as given, then the title without its
// version decorations a moment later, then one outcome.
class LyricsLookup final : public QObject
{
    Q_OBJECT

public:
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
};
