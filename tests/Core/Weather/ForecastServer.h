/*
 * Runs a small HTTP server on the test's own event loop. Tests queue answers with push before the
 * request arrives; a connection's bytes are gathered until the header ends, the request is
 * recorded, and the next answer is taken from the queue and sent after its delay. Since everything
 * runs on the event loop, a test must keep that loop turning while it waits.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A local stand-in for the forecast service: answers each request with the
// next scripted answer and remembers what was asked.
class ForecastServer final : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;
        bool hangUp = false; // close without any reply
    };
    struct Request
    {
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
    };

    ForecastServer()
    {
        // Without a port argument the system picks a free one, which base() reads back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // drained.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString base() const
    {
        return u"http://127.0.0.1:"_qs + QString::number(m_server.serverPort());
    }
    void push(const Answer &answer) { m_answers.append(answer); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes must outlive a single readyRead call; the
        // lambda's copy of the pointer keeps them.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Request request;
            request.target = lines.value(0).split(' ').value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Splitting at the line feed leaves a carriage return on each line, which
                // trimmed() removes.
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            m_requests.append(request);
            // A request nobody scripted gets a 500 instead of leaving the client waiting.
            const Answer answer = m_answers.isEmpty() ? Answer{500, {}, {}, 0, false}
                                                      : m_answers.takeFirst();
            // With the socket as context, the delayed reply is dropped if the socket is deleted
            // first.
            QTimer::singleShot(answer.delayMs, socket, [socket, answer] { reply(socket, answer); });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static void reply(QTcpSocket *socket, const Answer &answer)
    {
        if (answer.hangUp) {
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        for (const auto &[name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        // HTTP allows no body in a 304, so neither length nor body is sent.
        if (answer.status != 304)
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (answer.status != 304)
            out += answer.body;
        socket->write(out);
        // Closes after the pending bytes are written, unlike abort() above, which drops the
        // connection at once.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<Answer> m_answers;
    QList<Request> m_requests;
};
