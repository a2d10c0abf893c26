#include "Core/Breaks/BreakStats.h"
#include "Core/Clocks/WordClock.h"
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/ReaderApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application opened by idle on the test X server, read and
// pressed from outside through AT-SPI as a screen reader does; the pointer
// never moves, so the display's controls never show.
class FaceReader : public ReaderApp
{
protected:
    // Its own probe, which reads and presses the faces' items.
    FaceReader()
    {
        m_probeScript = QStringLiteral("face_probe.py");
        m_probeWaitMs = 4 * WaitMs;
    }

    // Stages the stored settings (faces shown by idle) and starts the
    // accessibility bus; the application's zone when given.
    void prepare(QJsonObject stored, const QString &zone = {})
    {
        m_zone = zone;
        m_face = stored.value(QStringLiteral("currentFace")).toString();
        stored.insert(QStringLiteral("idleMinutes"), 1);
        stored.insert(QStringLiteral("welcomeSeen"), true);
        stored.insert(QStringLiteral("nightMode"), QStringLiteral("off"));
        startReader(stored, {"dbus-daemon", "xdotool", "xwininfo"});
    }

    // Launches the application and waits for idle to open the display.
    void open()
    {
        ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
        ASSERT_TRUE(appSays(QStringLiteral("display opened on %1, by idle").arg(m_face)))
            << m_output.toStdString();
    }

    // Whether the display closed at any time so far.
    bool closed()
    {
        m_output += QString::fromUtf8(m_app.readAll());
        return m_output.contains(QStringLiteral("display closed"));
    }

    void write(const QString &path, const QByteArray &text)
    {
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QFileInfo(m_home.filePath(path)).path()));
        QFile file(m_home.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = homeEnvironment(ReaderApp::environment());
        // No language at all: the C locale.
        for (const QString &name : env.keys())
            if (name == u"LANG"_qs || name == u"LANGUAGE"_qs || name.startsWith(u"LC_"_qs))
                env.remove(name);
        if (!m_language.isEmpty()) {
            env.insert(QStringLiteral("LANG"), m_language);
            env.insert(QStringLiteral("LC_ALL"), m_language);
        }
        if (!m_zone.isEmpty())
            env.insert(QStringLiteral("TZ"), m_zone);
        if (!m_lyricsBase.isEmpty())
            env.insert(QStringLiteral("VELMARCH_LYRICS_BASE_FOR_TESTS"), m_lyricsBase);
        return env;
    }

    // The whole tree, for a failure's message.
    std::string tree()
    {
        const QString path = m_home.filePath(QStringLiteral("tree.txt"));
        probe({QJsonObject{{"dump", path}}});
        QFile file(path);
        return file.open(QIODevice::ReadOnly)
                   ? file.readAll().toStdString() + m_probeErrors.toStdString()
                   : m_probeErrors.toStdString();
    }

    QJsonObject stored() const
    {
        QFile file(m_configPath + QStringLiteral("/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // The application's zone and its moment now.
    QDateTime appNow() const
    {
        const QTimeZone zone = m_zone.isEmpty() ? QTimeZone::systemTimeZone()
                                                : QTimeZone(m_zone.toUtf8());
        return QDateTime::currentDateTimeUtc().toTimeZone(zone);
    }

    QString m_zone;
    QString m_face;
    // The application's LANG and LC_ALL; none when empty.
    QString m_language = QStringLiteral("en_GB.UTF-8");
    QString m_lyricsBase;
};

QJsonObject find(const QString &name, const QString &role, int wait = 20)
{
    return {{"find", name}, {"role", role}, {"wait", wait}};
}

QJsonObject matching(const QString &pattern, const QString &role, int wait = 20)
{
    return {{"find", pattern}, {"role", role}, {"match", true}, {"wait", wait}};
}

QJsonObject pressOn(const QString &name, int wait = 20)
{
    return {{"do", "Press"}, {"on", name}, {"role", "push button"}, {"wait", wait}};
}

QJsonObject absent(const QString &name, const QString &role, int wait = 20)
{
    return {{"absent", name}, {"role", role}, {"wait", wait}};
}

QJsonObject button(const QString &name)
{
    return find(name, QStringLiteral("push button"));
}

bool flag(const QJsonValue &result, const char *state)
{
    return result.toObject()[QLatin1String(state)].toBool();
}

QStringList names(const QJsonValue &result)
{
    QStringList list;
    for (const QJsonValue &child : result.toObject()[QStringLiteral("children")].toArray())
        list.append(child.toObject()[QStringLiteral("name")].toString());
    return list;
}

const QString Image = QStringLiteral("image");
const QString Label = QStringLiteral("label");

} // namespace

// The timer face's capsules are buttons a reader hears, chosen or not, and
// presses while they do not show: a length chosen, the countdown started
// and cancelled, on a display the pointer never woke.
TEST_F(FaceReader, theTimerIsChosenStartedAndCancelledThroughItsButtons)
{
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "timers"},
                                     {"faceOrder", QJsonArray{"timers", "breaks"}},
                                     {"facesOn", QJsonArray{"timers", "breaks"}}}));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(open());

    QJsonArray read = probe({find(QStringLiteral("5 min timer, 5:00"), Image),
                             button(QStringLiteral("Timer")),
                             button(QStringLiteral("Stopwatch")),
                             button(QStringLiteral("Pomodoro")),
                             button(QStringLiteral("5 min")),
                             button(QStringLiteral("10 min")),
                             button(QStringLiteral("45 min")),
                             button(QStringLiteral("Start"))});
    ASSERT_EQ(read.size(), 8) << tree();
    EXPECT_EQ(names(read[0]),
              (QStringList{"Timer",
                           "Stopwatch",
                           "Pomodoro",
                           "5 min",
                           "10 min",
                           "15 min",
                           "25 min",
                           "45 min",
                           "Start"}))
        << "every capsule is a button of its own; the texts in the face's name too";
    for (int i = 1; i < 8; ++i) {
        SCOPED_TRACE(read[i].toObject()[QStringLiteral("name")].toString().toStdString());
        EXPECT_FALSE(flag(read[i], "showing")) << "hidden until the pointer moves";
        EXPECT_TRUE(flag(read[i], "enabled"));
        EXPECT_TRUE(read[i].toObject()[QStringLiteral("actions")].toArray().contains("Press"));
        EXPECT_EQ(flag(read[i], "selectable"), i < 7) << "modes and lengths are choices";
    }
    EXPECT_TRUE(flag(read[1], "selected"));
    EXPECT_FALSE(flag(read[2], "selected"));
    EXPECT_TRUE(flag(read[4], "selected")) << "5 min is the length chosen";
    EXPECT_FALSE(flag(read[5], "selected"));

    // A length pressed is chosen; Start starts it.
    read = probe({pressOn(QStringLiteral("10 min")),
                  find(QStringLiteral("10 min timer, 10:00"), Image),
                  button(QStringLiteral("10 min")),
                  pressOn(QStringLiteral("Start")),
                  matching(QStringLiteral("10 min timer, (10:00|9:\\d\\d)"), Image),
                  button(QStringLiteral("Pause")),
                  button(QStringLiteral("Reset")),
                  button(QStringLiteral("Stopwatch")),
                  absent(QStringLiteral("Start"), QStringLiteral("push button")),
                  absent(QStringLiteral("10 min"), QStringLiteral("push button"))});
    ASSERT_EQ(read.size(), 10) << tree();
    EXPECT_TRUE(read[0].toBool());
    EXPECT_TRUE(flag(read[2], "selected"));
    EXPECT_TRUE(read[3].toBool());
    EXPECT_FALSE(flag(read[7], "enabled")) << "the mode is fixed while the timer runs";
    EXPECT_TRUE(read[7].toObject()[QStringLiteral("actions")].toArray().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray run = QByteArray::fromBase64(stored()[QStringLiteral("timer")]
                                                              .toObject()[QStringLiteral("$data")]
                                                              .toString()
                                                              .toLatin1());
            return run.contains("since");
        },
        WaitMs))
        << "the running timer is stored: " << QJsonDocument(stored()).toJson().toStdString();

    // Reset cancels it: the length is offered again.
    read = probe({pressOn(QStringLiteral("Reset")),
                  find(QStringLiteral("10 min timer, 10:00"), Image),
                  button(QStringLiteral("Start")),
                  absent(QStringLiteral("Reset"), QStringLiteral("push button"))});
    ASSERT_EQ(read.size(), 4) << tree();
    EXPECT_EQ(names(read[1]).size(), 9) << names(read[1]).join(u'|').toStdString();

    EXPECT_FALSE(closed()) << m_output.toStdString();
}

// Before any pointer move the display's chevrons, look buttons and the
// player's transport are in the tree, hidden, and a reader's press works.
TEST_F(FaceReader, theDisplaysButtonsArePressedBeforeThePointerMoves)
{
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "digitalClock"},
                                     {"style.digitalClock", "word"},
                                     {"faceOrder", QJsonArray{"digitalClock", "nowPlaying"}},
                                     {"facesOn", QJsonArray{"digitalClock", "nowPlaying"}}}));
    if (!staged())
        return;
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("facereader"));
    player.play(QStringLiteral("Song of Tests"), QStringLiteral("The Fakes"));
    ASSERT_NO_FATAL_FAILURE(open());

    QJsonArray read = probe(
        {button(QStringLiteral("Next face")),
         button(QStringLiteral("Previous look")),
         find(QStringLiteral("Word Clock"), Label),
         button(QStringLiteral("Next look")),
         absent(QStringLiteral("Previous face"), QStringLiteral("push button"))});
    ASSERT_EQ(read.size(), 5) << tree();
    for (int i : {0, 1, 3}) {
        SCOPED_TRACE(read[i].toObject()[QStringLiteral("name")].toString().toStdString());
        EXPECT_FALSE(flag(read[i], "showing")) << "hidden until the pointer moves";
        EXPECT_TRUE(flag(read[i], "enabled"));
        EXPECT_TRUE(read[i].toObject()[QStringLiteral("actions")].toArray().contains("Press"));
    }

    // The look buttons change the look and back, as a click does.
    read = probe({pressOn(QStringLiteral("Next look"))});
    ASSERT_EQ(read.size(), 1) << tree();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stored()[QStringLiteral("style.digitalClock")].toString() != "word"; }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();
    read = probe(
        {pressOn(QStringLiteral("Previous look")), find(QStringLiteral("Word Clock"), Label)});
    ASSERT_EQ(read.size(), 2) << tree();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stored()[QStringLiteral("style.digitalClock")].toString() == "word"; }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();

    // The next face's chevron brings the player, whose Pause pauses.
    read = probe({pressOn(QStringLiteral("Next face"))});
    ASSERT_EQ(read.size(), 1) << tree();
    ASSERT_TRUE(appSays(QStringLiteral("display face nowPlaying"))) << m_output.toStdString();
    read = probe({find(QStringLiteral("Song of Tests"), Label),
                  button(QStringLiteral("Previous")),
                  button(QStringLiteral("Pause")),
                  button(QStringLiteral("Next")),
                  button(QStringLiteral("Previous face")),
                  pressOn(QStringLiteral("Pause"))});
    ASSERT_EQ(read.size(), 6) << tree();
    EXPECT_FALSE(flag(read[2], "showing"));
    EXPECT_TRUE(read[5].toBool());
    // As the face comes in the application reads the bus's players anew, and
    // a press in that moment, a click's as much as a reader's, finds none.
    const auto heard = [&] {
        return QTest::qWaitFor([&] { return player.calls().contains("PlayPause"); }, WaitMs / 6);
    };
    for (int tries = 1; !heard() && tries < 3; ++tries)
        probe({pressOn(QStringLiteral("Pause"))});
    EXPECT_TRUE(player.calls().contains("PlayPause")) << player.calls().join(u' ').toStdString();
    EXPECT_FALSE(closed()) << m_output.toStdString();
}

// The faces read the labels written for them: the word clock's sentence as
// one element, the map's time and city, each day of the break strip and the
// balance ring, and each event row of the calendar as one element.
TEST_F(FaceReader, facesReadTheirOwnLabels)
{
    const QString zone = QStringLiteral("Europe/Berlin");
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(zone.toUtf8()));
    // Two days of the strip with breaks: yesterday kept, the day before skipped.
    BreakStats stats;
    stats.days = {BreakDay{BreakStats::key(now.date().addDays(-2)), 3600, 2, 1, 1200},
                  BreakDay{BreakStats::key(now.date().addDays(-1)), 3600, 3, 1, 1200}};
    ASSERT_NO_FATAL_FAILURE(
        prepare({{"currentFace", "digitalClock"},
                 {"style.digitalClock", "word"},
                 {"style.worldClocks", "map"},
                 {"breakStats",
                  QJsonObject{{"$data", QString::fromLatin1(stats.encode().toBase64())}}},
                 {"faceOrder", QJsonArray{"digitalClock", "worldClocks", "breaks", "calendar"}},
                 {"facesOn", QJsonArray{"digitalClock", "worldClocks", "breaks", "calendar"}}},
                zone));
    if (!staged())
        return;
    // Three events from two hours on; the first may be the next, read large.
    const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
    QByteArray events = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const QStringList titles{"Design review", "Lunch walk", "Team sync"};
    for (int i = 0; i < 3; ++i) {
        const QDateTime start = first.addSecs(i * 3600);
        events += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i)
                  + "\r\nSUMMARY:" + titles[i].toUtf8() + "\r\nDTSTART:"
                  + start.toString(u"yyyyMMdd'T'HHmm'00Z'"_qs).toLatin1() + "\r\nDTEND:"
                  + start.addSecs(1800).toString(u"yyyyMMdd'T'HHmm'00Z'"_qs).toLatin1()
                  + "\r\nEND:VEVENT\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(write(u"data/com.velmarch.Velmarch/calendars/work/team.ics"_qs,
                                  events + "END:VCALENDAR\r\n"));
    ASSERT_NO_FATAL_FAILURE(open());

    // The word clock: one element, its sentence word by word in capitals.
    const auto sentence = [](const QDateTime &at) -> QString {
        QStringList words = WordClock::sentence(at.time().hour(), at.time().minute())
                                .split(u' ', Qt::SkipEmptyParts);
        for (QString &word : words)
            word = word.left(1).toUpper() + word.mid(1).toLower();
        return words.join(u' ');
    };
    QJsonArray read = probe({matching(QStringLiteral("It Is .*"), Image)});
    ASSERT_EQ(read.size(), 1) << tree();
    const QString heard = read[0].toObject()[QStringLiteral("name")].toString();
    const QDateTime later = appNow();
    EXPECT_TRUE(heard == sentence(later) || heard == sentence(later.addSecs(-60)))
        << heard.toStdString() << " at " << later.toString().toStdString();
    EXPECT_TRUE(names(read[0]).isEmpty()) << names(read[0]).join(u'|').toStdString();

    // The map: the shortened time, then the city.
    read = probe(
        {pressOn(QStringLiteral("Next face")), matching(QStringLiteral(".*, Berlin"), Image)});
    ASSERT_EQ(read.size(), 2) << tree();
    const QString map = read[1].toObject()[QStringLiteral("name")].toString();
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime at = appNow();
    EXPECT_TRUE(
        map == british.toString(at.time(), QLocale::ShortFormat) + ", Berlin"
        || map == british.toString(at.addSecs(-60).time(), QLocale::ShortFormat) + ", Berlin")
        << map.toStdString();

    // The break face: the ring, the statistics and one element per day.
    const auto day = [&](int back, const char *word) -> QString {
        return british.standaloneDayName(now.date().addDays(-back).dayOfWeek(), QLocale::LongFormat)
               + ": " + word;
    };
    read = probe(
        {pressOn(QStringLiteral("Next face")),
         matching(QStringLiteral("Screen balance \\d+ out of 100|No screen balance yet"), Label),
         matching(QStringLiteral("Breaks taken, .*"), Label),
         find(day(1, "kept"), Label),
         find(day(2, "breaks skipped"), Label),
         find(day(3, "no breaks"), Label),
         matching(QStringLiteral("\\d+-day streak, .*"), Image)});
    ASSERT_EQ(read.size(), 7) << tree();
    const QStringList breaks = names(read[6]);
    EXPECT_EQ(breaks
                  .filter(QRegularExpression(
                      QStringLiteral("^(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day: "
                                     "(kept|breaks skipped|no breaks)$")))
                  .size(),
              7)
        << breaks.join(u'|').toStdString();
    EXPECT_FALSE(breaks.contains(QStringLiteral("M"))) << "no bare letters";

    // The calendar: the last event's row is one element of its time and title.
    const QString row
        = QLocale(QLocale::English, QLocale::UnitedKingdom)
              .toString(first.addSecs(2 * 3600).toTimeZone(QTimeZone(zone.toUtf8())).time(),
                        u"HH:mm"_qs)
          + QStringLiteral(", Team sync");
    read = probe({pressOn(QStringLiteral("Next face")), find(row, Label, 30)});
    ASSERT_EQ(read.size(), 2) << tree();
    EXPECT_FALSE(closed()) << m_output.toStdString();
}

// The Cities look reads each city's column together, as it is drawn, one
// city after another: no time is heard apart from its city.
TEST_F(FaceReader, theCitiesLookReadsEachCityWithItsTimeAndDay)
{
    const QString zone = QStringLiteral("Europe/Berlin");
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "worldClocks"},
                                     {"style.worldClocks", "cities"},
                                     {"faceOrder", QJsonArray{"worldClocks"}},
                                     {"facesOn", QJsonArray{"worldClocks"}}},
                                    zone));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(open());

    const QDateTime before = appNow();
    const QJsonArray read = probe({find(QStringLiteral("Cities"), Image)});
    const QDateTime after = appNow();
    ASSERT_EQ(read.size(), 1) << tree();
    const QStringList heard = names(read[0]);
    const QStringList cities{"New York", "London", "Tokyo", "Sydney"};
    const QStringList zones{"America/New_York", "Europe/London", "Asia/Tokyo", "Australia/Sydney"};
    ASSERT_EQ(heard.size(), 1 + cities.size()) << heard.join(u'|').toStdString();
    // The local time and date first, then the cities in their order.
    EXPECT_FALSE(heard[0].contains(QStringLiteral("New York"))) << heard[0].toStdString();
    const QRegularExpression column(QStringLiteral("^(.+), (\\d{1,2}):(\\d\\d), (\\w+)$"));
    for (qsizetype i = 0; i < cities.size(); ++i) {
        SCOPED_TRACE(heard[i + 1].toStdString());
        const QRegularExpressionMatch match = column.match(heard[i + 1]);
        ASSERT_TRUE(match.hasMatch());
        EXPECT_EQ(match.captured(1), cities[i]);
        const QTime time(match.captured(2).toInt(), match.captured(3).toInt());
        const QTimeZone there(zones[i].toUtf8());
        const QDateTime first = before.toTimeZone(there);
        const QDateTime last = after.toTimeZone(there);
        EXPECT_TRUE(time == QTime(first.time().hour(), first.time().minute())
                    || time == QTime(last.time().hour(), last.time().minute()))
            << first.toString().toStdString();
        const qint64 days = before.date().daysTo(first.date());
        EXPECT_EQ(match.captured(4),
                  days == 0  ? u"Today"_qs
                  : days > 0 ? u"Tomorrow"_qs
                             : u"Yesterday"_qs);
    }
    EXPECT_FALSE(closed()) << m_output.toStdString();
}

// Without any language set (the C locale) the map reads the shortened time,
// hours and minutes, then the city.
TEST_F(FaceReader, theMapReadsTheShortenedTimeInTheCLocale)
{
    m_language.clear();
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "worldClocks"},
                                     {"style.worldClocks", "map"},
                                     {"faceOrder", QJsonArray{"worldClocks"}},
                                     {"facesOn", QJsonArray{"worldClocks"}}},
                                    QStringLiteral("UTC")));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(open());

    const QDateTime before = appNow();
    const QJsonArray read = probe({matching(QStringLiteral(".*, UTC"), Image)});
    const QDateTime after = appNow();
    ASSERT_EQ(read.size(), 1) << tree();
    const QString map = read[0].toObject()[QStringLiteral("name")].toString();
    EXPECT_TRUE(map == before.toString(u"HH:mm, 'UTC'"_qs) || map == after.toString(u"HH:mm, 'UTC'"_qs))
        << map.toStdString();
}

namespace {

// The lyrics service on this machine, which knows no song.
class NoLyricsServer
{
public:
    NoLyricsServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->peek(1 << 16).contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\n[]");
                    socket->flush();
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString base() const
    {
        return m_server.isListening()
                   ? QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())
                   : QString();
    }

private:
    QTcpServer m_server;
};

} // namespace

// A lyric look whose song has no lyrics reads what it draws: the stage as
// one element, the song's title and artist, the note that stands in for the
// lyrics, and the player's buttons; not the cover look's texts, which are
// not on its screen. Every lyric look alike.
TEST_F(FaceReader, lyricLooksWithoutLyricsReadTheStageAndTheNote)
{
    NoLyricsServer server;
    m_lyricsBase = server.base();
    ASSERT_FALSE(m_lyricsBase.isEmpty());
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "nowPlaying"},
                                     {"style.nowPlaying", "captions"},
                                     {"faceOrder", QJsonArray{"nowPlaying"}},
                                     {"facesOn", QJsonArray{"nowPlaying"}}}));
    if (!staged())
        return;
    // Lyrics are looked up only for songs of music players, which say so in
    // their desktop entry.
    ASSERT_NO_FATAL_FAILURE(write(u"data/applications/lyricsplayer.desktop"_qs,
                                  "[Desktop Entry]\nType=Application\nName=Lyrics Player\n"
                                  "Categories=AudioVideo;Audio;Player;\n"));
    FakeMprisPlayer player(m_bus->address(),
                           QStringLiteral("lyricsplayer"),
                           QStringLiteral("lyricsplayer"));
    player.setPosition(40'000'000);
    player.play(QStringLiteral("Song of Tests"), QStringLiteral("The Fakes"));
    ASSERT_NO_FATAL_FAILURE(open());

    const QString stage = QStringLiteral("Song of Tests, The Fakes");
    const QStringList expected{"No timed lyrics for this song", "Previous", "Pause", "Next"};
    for (const char *look : {"captions", "spotlight", "stardust"}) {
        SCOPED_TRACE(look);
        if (QLatin1String(look) != QLatin1String("captions")) {
            ASSERT_EQ(probe({pressOn(QStringLiteral("Next look"))}).size(), 1) << tree();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return stored()[QStringLiteral("style.nowPlaying")].toString() == look; },
                WaitMs));
        }
        const QJsonArray read = probe({find(expected.first(), Label, 30), find(stage, Image)});
        ASSERT_EQ(read.size(), 2) << tree();
        EXPECT_EQ(names(read[1]), expected) << tree();
        // The title once, in the stage's name; nothing of the cover look.
        const QString all = QString::fromStdString(tree());
        EXPECT_EQ(all.count(QStringLiteral("Song of Tests")), 1) << all.toStdString();
        for (const char *unseen : {"Album", " of 3:20", "Now Playing"})
            EXPECT_FALSE(all.contains(QLatin1String(unseen))) << unseen << all.toStdString();
    }
    EXPECT_FALSE(closed()) << m_output.toStdString();
}

// Desk Buddy's line is heard once, in the owl's name, not again as a text.
TEST_F(FaceReader, deskBuddyReadsItsLineOnce)
{
    ASSERT_NO_FATAL_FAILURE(prepare({{"currentFace", "buddy"},
                                     {"faceOrder", QJsonArray{"buddy"}},
                                     {"facesOn", QJsonArray{"buddy"}}}));
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(open());

    const QString line = QStringLiteral("All quiet. Coffee time.");
    const QJsonArray read = probe({matching(QStringLiteral("Velmarch's owl, .*"), Image)});
    ASSERT_EQ(read.size(), 1) << tree();
    EXPECT_TRUE(read[0].toObject()[QStringLiteral("name")].toString().endsWith(line)) << tree();
    const QString all = QString::fromStdString(tree());
    EXPECT_EQ(all.count(line), 1) << all.toStdString();
    EXPECT_FALSE(closed()) << m_output.toStdString();
}
