#pragma once

#include <QByteArray>
#include <QObject>

#include <optional>

class QNetworkReply;

// Reads a network answer as it arrives and never holds more than a cap of it: Qt's own read
// buffer is bounded to the cap, so the network thread stops taking from the socket while the
// main thread is busy, and the reply is aborted as soon as the cap is passed.
class BoundedReply final : public QObject
{
    Q_OBJECT

public:
    // Set up right after the request is sent; the reply owns the result.
    static BoundedReply *watch(QNetworkReply *reply, qint64 maxBytes);

    bool isTooLarge() const { return m_tooLarge; }
    // The whole body once the reply finished; none when it passed the cap.
    std::optional<QByteArray> body();

private:
    BoundedReply(QNetworkReply *reply, qint64 maxBytes);
    void take();

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
    bool m_tooLarge = false;
};
