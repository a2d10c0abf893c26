/*
 * Collects the body of a network reply up to a cap and gives none once that is exceeded. Bytes are
 * taken as they arrive and body drains what is left, so it is complete only after the reply has
 * finished. The object is a child of the reply and dies with it.
 */
#include "Core/BoundedReply.h"

#include <QNetworkReply>

BoundedReply *BoundedReply::watch(QNetworkReply *reply, qint64 maxBytes)
{
    return new BoundedReply(reply, maxBytes);
}

BoundedReply::BoundedReply(QNetworkReply *reply, qint64 maxBytes)
    : QObject(reply)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
{
    reply->setReadBufferSize(maxBytes + 1);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::take);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // An announced length over the cap is not waited for.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (!m_tooLarge && length.isValid() && length.toLongLong() > m_maxBytes) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
}

void BoundedReply::take()
{
    while (!m_tooLarge && m_reply->bytesAvailable() > 0) {
        // Asks for up to one byte past the cap, which is enough to prove the body too large: with
        // cap 100 and 100 held, it reads 1.
        m_body += m_reply->read(m_maxBytes + 1 - m_body.size());
        if (m_body.size() > m_maxBytes) {
            m_tooLarge = true;
            m_body = QByteArray();
            m_reply->abort();
        }
    }
}

std::optional<QByteArray> BoundedReply::body()
{
    take();
    if (m_tooLarge)
        return std::nullopt;
    return m_body;
}
