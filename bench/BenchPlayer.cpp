// The music player of the display CPU bench (bench/display-cpu.sh): one
// song playing on the session bus over MPRIS as "benchplayer", with a cover
// picture, its position moving on with the clock as a real player's does,
// and a lyrics service on this machine that has the song's synced lines.
//   velmarch_bench_player <cover.png> <file to write the lyrics port to> [cover side]
// The cover is 600 px square unless a side is given: streaming players send
// 640 to 1280, local files often more.
#include "Support/Fakes/FakeMprisPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int side = argc == 4 ? std::atoi(argv[3]) : 600;
    if ((argc != 3 && argc != 4) || side < 16 || side > 8000) {
        std::fprintf(stderr, "usage: velmarch_bench_player <cover.png> <port file> [side]\n");
        return 2;
    }
    const QString cover = QString::fromLocal8Bit(argv[1]);
    // A cover with detail everywhere, as album art has.
    QImage art(side, side, QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(art.scanLine(y));
        for (int x = 0; x < art.width(); ++x)
            row[x] = qRgb((x * 255) / side, (y * 255) / side, ((x ^ y) & 0xff));
    }
    if (!art.save(cover, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    constexpr qlonglong LengthUs = 600'000'000;
    // A line every two seconds over the whole song.
    QString synced;
    for (int second = 0; second < LengthUs / 1'000'000; second += 2)
        synced += QStringLiteral("[%1:%2.00] the line sung at second %3\\n")
                      .arg(second / 60, 2, 10, QLatin1Char('0'))
                      .arg(second % 60, 2, 10, QLatin1Char('0'))
                      .arg(second);
    const QByteArray body = R"([{"id":1,"trackName":"Bench Song","artistName":"Bench Artist",)"
                            R"("albumName":"Album","duration":600.0,"instrumental":false,)"
                            R"("plainLyrics":"line","syncedLyrics":")"
                            + synced.toUtf8() + R"("}])";
    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Content-Length: "
                              + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                              + body;
    QTcpServer lyrics;
    QHash<QTcpSocket *, QByteArray> requests;
    QObject::connect(&lyrics, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = lyrics.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                requests[socket] += socket->readAll();
                if (!requests[socket].contains("\r\n\r\n"))
                    return;
                const QByteArray request = requests.take(socket);
                socket->write(request.startsWith("GET /api/search?")
                                  ? answer
                                  : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                               "Connection: close\r\n\r\n"));
                socket->disconnectFromHost();
            });
        }
    });
    QFile port(QString::fromLocal8Bit(argv[2]));
    if (!lyrics.listen(QHostAddress::LocalHost) || !port.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot serve the lyrics\n");
        return 1;
    }
    port.write(QByteArray::number(lyrics.serverPort()));
    port.close();

    const QString bus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    FakeMprisPlayer player(bus,
                           QStringLiteral("benchplayer"),
                           QStringLiteral("benchplayer"),
                           QStringLiteral("Bench Player"));
    player.play(QStringLiteral("Bench Song"),
                QStringLiteral("Bench Artist"),
                QStringLiteral("Playing"),
                LengthUs,
                QStringLiteral("/org/bench/track/1"),
                QUrl::fromLocalFile(cover).toString());

    QElapsedTimer played;
    played.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &player, [&] {
        player.setPosition((played.nsecsElapsed() / 1000) % LengthUs);
    });
    tick.start(1000);
    return app.exec();
}
