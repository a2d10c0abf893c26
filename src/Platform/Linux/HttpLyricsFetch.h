/*
 * Declares a fetcher that holds one request with its callback and limits.
 */
#pragma once

#include "Platform/LyricsFetch.h"

#include <QObject>
#include <QPointer>

class BoundedReply;
class QNetworkAccessManager;
class QNetworkReply;

// The lyrics service over HTTP: no cookies, no cache, a bounded body and a
// transfer timeout.
class HttpLyricsFetch final
    : public QObject
    , public LyricsFetch
{
    Q_OBJECT

public:
    // The defaults are 10 seconds and 4 MiB (4194304 bytes). The timeout bounds how long a
    // transfer may stall, not its total length.
    explicit HttpLyricsFetch(QByteArray userAgent,
                             int timeoutMs = 10000,
                             qsizetype maxBodyBytes = 4 * 1024 * 1024,
                             QObject *parent = nullptr);
    ~HttpLyricsFetch() override;

    void get(const QUrl &url, Done done) override;
    // Drops the request silently: its callback is not called.
    void cancel() override;
    QUrl base() const override { return m_base; }
    void setBase(const QUrl &base) { m_base = base; }

private:
    void finish(BoundedReply &body);

    // Null until the first get().
    QNetworkAccessManager *m_network = nullptr;
    QByteArray m_userAgent;
    int m_timeoutMs;
    qsizetype m_maxBodyBytes;
    // Turns null by itself if the reply is deleted elsewhere.
    QPointer<QNetworkReply> m_reply;
    Done m_done;
    QUrl m_base;
};
