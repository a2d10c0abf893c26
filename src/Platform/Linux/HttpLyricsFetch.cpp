/*
 * Runs one HTTP request at a time and hands its status, retry delay and body to a callback. get()
 * drops the request in progress before it starts the next, and finish() gathers the result once
 * the reply has ended. m_reply marks the current request, so a reply that is no longer stored
 * there is ignored.
 */
#include "Platform/Linux/HttpLyricsFetch.h"

#include "Core/BoundedReply.h"
#include "Core/Lyrics/LyricsSource.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpLyricsFetch::HttpLyricsFetch(QByteArray userAgent,
                                 int timeoutMs,
                                 qsizetype maxBodyBytes,
                                 QObject *parent)
    : QObject(parent)
    , m_userAgent(std::move(userAgent))
    , m_timeoutMs(timeoutMs)
    , m_maxBodyBytes(maxBodyBytes)
{}

HttpLyricsFetch::~HttpLyricsFetch()
{
    cancel();
}

void HttpLyricsFetch::get(const QUrl &url, Done done)
{
    // The earlier request ends without its callback being called.
    cancel();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(m_timeoutMs);

    // Made at the first song looked up, not at launch.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(nullptr);
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    m_done = std::move(done);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    BoundedReply *body = BoundedReply::watch(reply, m_maxBodyBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, body] {
        // Filters out a reply that cancel() has let go of, whose finished signal still fires on
        // abort.
        if (reply == m_reply)
            finish(*body);
    });
}

void HttpLyricsFetch::cancel()
{
    m_done = nullptr;
    if (QNetworkReply *reply = m_reply) {
        // Cleared before abort(), which emits finished at once: the handler then sees a different
        // m_reply and does not enter finish().
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void HttpLyricsFetch::finish(BoundedReply &body)
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    // Both members are emptied before the callback runs, so it may call get() again without its
    // new request being overwritten.
    Done done = std::move(m_done);
    m_done = nullptr;

    LyricsFetchResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, as when the host cannot be reached; the result
    // then keeps its initial values.
    if (status.isValid()) {
        result.status = status.toInt();
        result.retryAfter = LyricsSource::retryAfterSeconds(reply->rawHeader("Retry-After"));
        // An oversized answer keeps its status but loses its body.
        if (reply->error() != QNetworkReply::OperationCanceledError
            && reply->error() != QNetworkReply::TimeoutError)
            result.body = body.body();
    }
    if (done)
        done(result);
}
