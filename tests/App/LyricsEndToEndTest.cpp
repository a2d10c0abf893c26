/*
 * Checks from end to end that the staged application shows the lyrics line belonging to the song's
 * current second. A fake media player reports a position that moves with a clock, and a small
 * local HTTP server answers the search with lyrics whose lines carry their own start second. The
 * application's debug output says which line it shows, and the test compares that number with the
 * same clock. The server and the position timer run on the test's event loop, so waiting must keep
 * that loop turning.
 */
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/StagedApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;
// Past the first minute, so the lines looked for have a minute part: second 62 is stamped
// [01:02.00].
constexpr double StartSeconds = 62;

// The lyrics service on this machine: every search finds the song, with a
// line every two seconds named after its second.
class LyricsServer
{
public:
    LyricsServer()
    {
        QString synced;
        for (int second = 0; second < 200; second += 2)
            synced += QStringLiteral("[%1:%2.00] line at %3\n")
                          .arg(second / 60, 2, 10, QLatin1Char('0'))
                          .arg(second % 60, 2, 10, QLatin1Char('0'))
                          .arg(second);
        // The line breaks become a backslash and an n, because a JSON string may not hold a raw
        // newline.
        const QByteArray body
            = R"([{"id":7,"trackName":"Starlight","artistName":"The Fakes","albumName":"Album","duration":200.0,"instrumental":false,"plainLyrics":"line","syncedLyrics":")"
              + synced.replace(u'\n', QStringLiteral("\\n")).toUtf8() + R"("}])";
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied until
            // it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffers[socket] += socket->readAll();
                    // A request can arrive in pieces. It is kept per socket until the blank line
                    // that ends the headers, which for a GET without a body is the end of the
                    // request.
                    if (!m_buffers[socket].contains("\r\n\r\n"))
                        return;
                    // Taking the entry out leaves no key behind for a socket that is about to
                    // close.
                    const QByteArray request = m_buffers.take(socket);
                    searches += request.startsWith("GET /api/search?") ? 1 : 0;
                    socket->write(request.startsWith("GET /api/search?")
                                      ? m_answer
                                      : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: "
                                                   "0\r\nConnection: close\r\n\r\n"));
                    socket->flush();
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // short.
                    socket->disconnectFromHost();
                });
            }
        });
        // With no port given the system picks a free one; base() reads it back, so it is of use
        // only once listening() is true.
        m_server.listen(QHostAddress::LocalHost);
    }

    bool listening() const { return m_server.isListening(); }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    int searches = 0;

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

class LyricsDisplay : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(
            R"({"idleMinutes": 1, "welcomeSeen": true, "facesOn": ["digitalClock", "nowPlaying"], "currentFace": "nowPlaying", "style.nowPlaying": "captions"})");
    }

    QProcessEnvironment environment(const QString &lyricsBase) const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMARCH_LYRICS_BASE_FOR_TESTS"), lyricsBase);
        // Must stay the parent of the applications folder that installMusicPlayer writes to, or
        // the player's desktop entry is not found.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        return env;
    }

    // Lyrics are looked up only for songs of music players, which say so in
    // their desktop entry.
    void installMusicPlayer(const QString &id)
    {
        const QString folder = m_home.filePath(QStringLiteral("data/applications"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile entry(folder + u'/' + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Lyrics Player\n"
                    "Categories=AudioVideo;Audio;Player;\n");
    }

    // The next match of a pattern in what the app says, while the event
    // loop runs so that the fake player and the server keep answering.
    QRegularExpressionMatch appSays(const QRegularExpression &pattern)
    {
        QRegularExpressionMatch found;
        (void) QTest::qWaitFor(
            [&] {
                m_output += QString::fromUtf8(m_app.readAll());
                // Matching starts where the last match ended, so each message counts once. On a
                // timeout m_read stays put and the result has no match.
                found = pattern.match(m_output, m_read);
                return found.hasMatch();
            },
            WaitMs);
        if (found.hasMatch())
            m_read = found.capturedEnd();
        return found;
    }
};

} // namespace

TEST_F(LyricsDisplay, showsTheLineOfTheCurrentSecond)
{
    LyricsServer server;
    ASSERT_TRUE(server.listening());
    ASSERT_NO_FATAL_FAILURE(installMusicPlayer(QStringLiteral("lyricsplayer")));
    FakeMprisPlayer player(m_bus->address(),
                           QStringLiteral("lyricsplayer"),
                           QStringLiteral("lyricsplayer"));
    // The player's position moves on with the clock, as a playing player's does.
    QElapsedTimer playing;
    playing.start();
    // Seconds into the song: 3500 ms after the start it gives 65.5, sent to the player as
    // 65,500,000 microseconds. The clock starts before the launch, so startup time counts as
    // playing time.
    const auto position = [&] { return StartSeconds + playing.elapsed() / 1000.0; };
    player.setPosition(qlonglong(position() * 1e6));
    // Declared after the player and the clock its handler uses, so it is destroyed before them.
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] {
        player.setPosition(qlonglong(position() * 1e6));
    });
    ticking.start(100);
    player.play(QStringLiteral("Starlight"), QStringLiteral("The Fakes"));

    ASSERT_NO_FATAL_FAILURE(launch(environment(server.base()), WaitMs));
    // The x delimiter is needed because the pattern itself contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    const QRegularExpression line(QStringLiteral(R"x(lyrics show "line at (\d+)")x"));
    // The second round needs a further message after the first, so a display that shows one line
    // and then stops fails.
    for (int shown = 0; shown < 2; ++shown) {
        const QRegularExpressionMatch said = appSays(line);
        ASSERT_TRUE(said.hasMatch()) << server.searches << " searches; " << m_output.toStdString();
        const double now = position();
        const int second = said.captured(1).toInt();
        SCOPED_TRACE(said.captured(0).toStdString() + " at " + std::to_string(now));
        // The line sung now: begun, and not more than a line and a little lag ago.
        EXPECT_LE(second, now + 0.5);
        EXPECT_GE(second, now - 6);
    }
    EXPECT_GE(server.searches, 1);
}
