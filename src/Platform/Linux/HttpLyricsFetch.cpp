#include "Platform/Linux/HttpLyricsFetch.h"

#include "Core/Lyrics/LyricsSource.h"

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
{
    m_network.setCookieJar(nullptr);
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

HttpLyricsFetch::~HttpLyricsFetch()
{
    cancel();
}

void HttpLyricsFetch::get(const QUrl &url, Done done)
{
    cancel();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(m_timeoutMs);

    m_done = std::move(done);
    m_tooLarge = false;
    m_reply = m_network.get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (reply == m_reply && received > m_maxBodyBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply)
            finish();
    });
}

void HttpLyricsFetch::cancel()
{
    m_done = nullptr;
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void HttpLyricsFetch::finish()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    Done done = std::move(m_done);
    m_done = nullptr;

    LyricsFetchResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        result.status = status.toInt();
        result.retryAfter = LyricsSource::retryAfterSeconds(reply->rawHeader("Retry-After"));
        // An oversized answer keeps its status but loses its body.
        if (!m_tooLarge && reply->error() != QNetworkReply::OperationCanceledError
            && reply->error() != QNetworkReply::TimeoutError)
            result.body = reply->read(m_maxBodyBytes + 1);
        if (result.body && result.body->size() > m_maxBodyBytes)
            result.body.reset();
    }
    if (done)
        done(result);
}
