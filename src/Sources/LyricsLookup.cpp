/*
 * Runs one lyrics search as a chain of callbacks: sendQuery() fetches, answered() hands the body
 * to a worker, and judged() either ends the search or starts the pause before the next query.
 * Every path ends in finish(), which emits the one outcome. m_running and m_run decide whether a
 * late answer or verdict still counts; a new start() or a cancel() makes older ones void.
 */
#include "Sources/LyricsLookup.h"

#include "Core/WorkPool.h"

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
    // The old search reports its cancellation here, before the fields below take the new song.
    cancel();
    ++m_run;
    m_title = title;
    m_artist = artist;
    m_duration = duration;
    m_queries.clear();
    m_next = 0;
    m_running = true;
    // A blank title is answered at once, without a request.
    if (title.trimmed().isEmpty()) {
        finish({OutcomeKind::Missing, {}, {}});
        return;
    }
    m_queries.append(title);
    const QString cleaned = LyricsSource::cleanTitle(title);
    // The cleaned title is queued only if it differs, so the same query is not sent twice.
    if (cleaned != title && !cleaned.isEmpty())
        m_queries.append(cleaned);
    sendQuery();
}

void LyricsLookup::cancel()
{
    if (!m_running)
        return;
    // Voids a verdict still being worked out, which WorkPool may deliver after this call.
    ++m_run;
    m_pause.stop();
    m_fetch.cancel();
    finish({OutcomeKind::Cancelled, {}, {}});
}

void LyricsLookup::sendQuery()
{
    const QUrl url = LyricsSource::searchUrl(m_queries.at(m_next), m_artist, m_base);
    // Advanced before the request goes out, so that judged() compares the following index with the
    // list even if the answer comes at once.
    ++m_next;
    m_fetch.get(url, [this](const LyricsFetchResult &result) { answered(result); });
}

LyricsLookup::Verdict LyricsLookup::judge(const QByteArray &body,
                                          const QString &title,
                                          const QString &artist,
                                          std::optional<double> duration)
{
    const auto records = LyricsSource::decodeRecords(body);
    if (!records)
        return {Verdict::Kind::Malformed, {}};
    // A match wins even if other records are incomplete; those matter only when nothing fits.
    if (auto chosen = LyricsSource::match(*records, title, artist, duration))
        return {Verdict::Kind::Chosen, std::move(chosen->outcome)};
    // A record without a name means the service is not answering as it should.
    if (LyricsSource::hasIncompleteRecord(*records))
        return {Verdict::Kind::Incomplete, {}};
    return {Verdict::Kind::NoMatch, {}};
}

void LyricsLookup::answered(const LyricsFetchResult &result)
{
    if (!m_running)
        return;
    if (result.status != 200 || !result.body) {
        finish({OutcomeKind::Unreachable, {}, result.retryAfter});
        // The worker gets its own copies of the body and the song, because a new start() may
        // change the members while it runs. The run number goes to the callback, which compares it
        // on return.
        return;
    }
    // Parsing, romanising and ranking a large answer would stall the frames.
    const quint64 run = m_run;
    const std::optional<double> retryAfter = result.retryAfter;
    WorkPool::run(
        this,
        [body = *result.body, title = m_title, artist = m_artist, duration = m_duration] {
            return judge(body, title, artist, duration);
        },
        [this, run, retryAfter](const Verdict &verdict) {
            // The song changed while the worker read the answer.
            if (run != m_run || !m_running)
                return;
            judged(verdict, retryAfter);
        });
}

void LyricsLookup::judged(const Verdict &verdict, std::optional<double> retryAfter)
{
    switch (verdict.kind) {
    case Verdict::Kind::Malformed:
        finish({OutcomeKind::Unreachable, {}, retryAfter});
        return;
    case Verdict::Kind::Chosen:
        finish(verdict.outcome);
        return;
    case Verdict::Kind::Incomplete:
        // An incomplete answer counts as a service failure, so the caller may retry instead of
        // taking the song as having no lyrics. The server's wait is not passed on here.
        finish({OutcomeKind::Unreachable, {}, {}});
        return;
    case Verdict::Kind::NoMatch:
        break;
    }
    // Only a clean miss moves on to the next query. With two queries, m_next is 1 after the first,
    // so the pause starts; after the second it is 2 and the song is missing.
    if (m_next < m_queries.size()) {
        m_pause.start();
        return;
    }
    finish({OutcomeKind::Missing, {}, {}});
}

void LyricsLookup::finish(Outcome outcome)
{
    // Cleared before the signal, so a listener that calls start() from its slot does not cancel
    // the search that has just ended.
    m_running = false;
    emit finished(outcome);
}
