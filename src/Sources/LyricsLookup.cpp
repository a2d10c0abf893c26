#include "Sources/LyricsLookup.h"

using LyricsSource::Outcome;
using LyricsSource::OutcomeKind;

LyricsLookup::LyricsLookup(LyricsFetch &fetch, QUrl base, QObject *parent)
    : QObject(parent)
    , m_fetch(fetch)
    , m_base(std::move(base))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(int(LyricsSource::pauseBetweenQueries * 1000));
    connect(&m_pause, &QTimer::timeout, this, &LyricsLookup::sendQuery);
}

void LyricsLookup::start(const QString &title, const QString &artist, std::optional<double> duration)
{
    cancel();
    m_title = title;
    m_artist = artist;
    m_duration = duration;
    m_queries.clear();
    m_next = 0;
    m_running = true;
    if (title.trimmed().isEmpty()) {
        finish({OutcomeKind::Missing, {}, {}});
        return;
    }
    m_queries.append(title);
    const QString cleaned = LyricsSource::cleanTitle(title);
    if (cleaned != title && !cleaned.isEmpty())
        m_queries.append(cleaned);
    sendQuery();
}

void LyricsLookup::cancel()
{
    if (!m_running)
        return;
    m_pause.stop();
    m_fetch.cancel();
    finish({OutcomeKind::Cancelled, {}, {}});
}

void LyricsLookup::sendQuery()
{
    const QUrl url = LyricsSource::searchUrl(m_queries.at(m_next), m_artist, m_base);
    ++m_next;
    m_fetch.get(url, [this](const LyricsFetchResult &result) { answered(result); });
}

void LyricsLookup::answered(const LyricsFetchResult &result)
{
    if (!m_running)
        return;
    if (result.status != 200 || !result.body) {
        finish({OutcomeKind::Unreachable, {}, result.retryAfter});
        return;
    }
    const auto records = LyricsSource::decodeRecords(*result.body);
    if (!records) {
        finish({OutcomeKind::Unreachable, {}, result.retryAfter});
        return;
    }
    if (auto chosen = LyricsSource::match(*records, m_title, m_artist, m_duration)) {
        finish(chosen->outcome);
        return;
    }
    // A record without a name means the service is not answering as it should.
    if (LyricsSource::hasIncompleteRecord(*records)) {
        finish({OutcomeKind::Unreachable, {}, {}});
        return;
    }
    if (m_next < m_queries.size()) {
        m_pause.start();
        return;
    }
    finish({OutcomeKind::Missing, {}, {}});
}

void LyricsLookup::finish(Outcome outcome)
{
    m_running = false;
    emit finished(outcome);
}
