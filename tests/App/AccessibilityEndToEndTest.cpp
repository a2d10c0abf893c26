#include "Core/Boards/BoardDocument.h"
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/Fakes/FakeStatusNotifierWatcher.h"
#include "Support/StagedApp.h"
#include "Support/StopProcess.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;
const QString Launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// The staged application on the test X server, its accessibility bus
// started on the test's private session bus, read and driven from outside
// through AT-SPI as a screen reader does. The display opens on Now Playing;
// Away and a board with the Jobs and Up Next cards follow it.
class ScreenReader : public StagedApp
{
protected:
    void SetUp() override
    {
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                  {QStringLiteral("/usr/bin")});
        if (!QFile::exists(Launcher) || m_python.isEmpty()
            || QProcess::execute(m_python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")})
                   != 0)
            GTEST_SKIP() << "at-spi2-core or python3-pyatspi is not installed";
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board1);
        board.widgets
            = {WidgetInstance{QUuid::createUuid(), WidgetKind::Jobs, {0, 0, 4, 2}, {}, {}, {}},
               WidgetInstance{QUuid::createUuid(), WidgetKind::UpNext, {0, 2, 4, 2}, {}, {}, {}}};
        document.set(board);
        QJsonObject stored{{"idleMinutes", 1},
                           {"welcomeSeen", true},
                           {"nightMode", "off"},
                           {"currentFace", "nowPlaying"},
                           {"faceOrder", QJsonArray{"nowPlaying", "away", "deck1"}},
                           {"facesOn", QJsonArray{"nowPlaying", "away", "deck1"}},
                           {"widgetBoards", *document.json()}};
        stage(QJsonDocument(stored).toJson(), {"dbus-daemon", "dbus-send", "xdotool", "xwininfo"});
        if (!staged())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        // Off the display, the launcher leaves the X server's root window
        // alone; its socket goes into a folder of the test's own.
        env.remove(QStringLiteral("DISPLAY"));
        const QString runtime = m_home.filePath(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_launcher.setProcessEnvironment(env);
        m_launcher.start(Launcher, {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(m_launcher.waitForStarted(WaitMs));
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(),
                                                            QStringLiteral("reader"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QDBusInterface a11y(QStringLiteral("org.a11y.Bus"),
                                    QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.a11y.Bus"),
                                    bus);
                const QDBusReply<QString> address = a11y.call(QStringLiteral("GetAddress"));
                m_a11yAddress = address.isValid() ? address.value() : QString();
                return !m_a11yAddress.isEmpty();
            },
            WaitMs))
            << "the accessibility bus never started";
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_second, &m_app, &m_launcher})
            stopProcess(*process, WaitMs);
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        // The application finds the accessibility bus through the session bus.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return env;
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        return runTool(environment(), program, arguments, WaitMs);
    }

    // Runs the steps of the probe against the application; one result each,
    // up to the first that found nothing.
    QJsonArray probe(const QJsonArray &steps)
    {
        QProcess process;
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_a11yAddress);
        process.setProcessEnvironment(env);
        process.start(m_python,
                      {QStringLiteral(VELMARCH_SOURCE_DIR "/tests/App/atspi_probe.py"),
                       QString::number(m_app.processId()),
                       QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
        // The application answers the reader meanwhile; the test's bus objects too.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 2 * WaitMs))
            process.kill();
        const QByteArray out = process.readAllStandardOutput();
        m_probeErrors += QString::fromUtf8(process.readAllStandardError());
        return QJsonDocument::fromJson(out).array();
    }

    // The stored settings, as the application last wrote them.
    QJsonObject stored() const
    {
        QFile file(m_configPath + QStringLiteral("/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // Where the tree dumps go: a folder named by the environment, else the
    // home. With the folder named, the screen is kept beside each dump too.
    QString dumpPath(const QString &name)
    {
        const QString folder = qEnvironmentVariable("VELMARCH_ACCESSIBLE_DUMPS");
        if (folder.isEmpty())
            return m_home.filePath(name);
        run(QStringLiteral("xwd"),
            {QStringLiteral("-root"),
             QStringLiteral("-silent"),
             QStringLiteral("-out"),
             folder + u'/' + name + QStringLiteral(".xwd")});
        return folder + u'/' + name;
    }

    QString m_python;
    QString m_a11yAddress;
    QProcess m_launcher;
    QProcess m_second;
    QString m_probeErrors;
};

QJsonObject find(const QString &name, int wait = 15)
{
    return {{"find", name}, {"wait", wait}};
}

} // namespace

TEST_F(ScreenReader, readsTheDisplayTheTrayPanelAndSettingsAndDrivesThem)
{
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("e2eplayer"));
    player.setPosition(20'000'000);
    player.play(QStringLiteral("Song of Tests"),
                QStringLiteral("The Fakes"),
                QStringLiteral("Paused"));
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("reader"));
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.serve(bus));

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on nowPlaying"))) << m_output.toStdString();

    // The Now Playing face reads its song and how far it has played.
    QJsonArray read = probe({find(QStringLiteral("Song of Tests")),
                             find(QStringLiteral("The Fakes")),
                             find(QStringLiteral("0:20 of 3:20")),
                             QJsonObject{{"dump", dumpPath(QStringLiteral("display.txt"))}}});
    ASSERT_EQ(read.size(), 4) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();

    // The Away face reads its job's row.
    run(QStringLiteral("dbus-send"),
        // Waiting for the answer keeps the caller on the bus while the
        // application asks who it is.
        {QStringLiteral("--session"),
         QStringLiteral("--print-reply"),
         QStringLiteral("--type=method_call"),
         QStringLiteral("--dest=com.velmarch.Velmarch"),
         QStringLiteral("/com/velmarch/Velmarch"),
         QStringLiteral("com.velmarch.command"),
         QStringLiteral("dict:string:string:id,cmd:e2e,title,Build the docs")});
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    ASSERT_TRUE(appSays(QStringLiteral("display face away"))) << m_output.toStdString();
    read = probe({QJsonObject{{"find", "Build the docs, Running"}, {"prefix", true}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    probe({QJsonObject{{"dump", dumpPath(QStringLiteral("away.txt"))}}});

    // The board's cards read what they show beside their titles.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    ASSERT_TRUE(appSays(QStringLiteral("display face deck1"))) << m_output.toStdString();
    read = probe({QJsonObject{{"texts", "Jobs"}, {"wait", 15}},
                  find(QStringLiteral("Up Next")),
                  QJsonObject{{"dump", dumpPath(QStringLiteral("board.txt"))}}});
    ASSERT_EQ(read.size(), 3) << m_probeErrors.toStdString();
    // Each of the jobs' tiles reads as one element: its number, then its label.
    const QVariantList jobs = read[0].toArray().toVariantList();
    const std::string shown = QJsonDocument(read[0].toArray()).toJson().toStdString();
    EXPECT_TRUE(jobs.contains(QStringLiteral("1, Running"))) << shown;
    EXPECT_TRUE(jobs.contains(QStringLiteral("0, Need you"))) << shown;
    EXPECT_FALSE(read[1].toObject()[QStringLiteral("description")].toString().isEmpty());

    // The tray's panel, opened by the tray host, holds its buttons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, WaitMs));
    bus.asyncCall(QDBusMessage::createMethodCall(watcher.sender,
                                                 QStringLiteral("/StatusNotifierItem"),
                                                 QStringLiteral("org.kde.StatusNotifierItem"),
                                                 QStringLiteral("Activate"))
                  << 10 << 10);
    ASSERT_TRUE(appSays(QStringLiteral("menu panel opened"))) << m_output.toStdString();
    read = probe({find(QStringLiteral("Show Now")),
                  QJsonObject{{"find", "Start after"}, {"role", "combo box"}},
                  QJsonObject{{"dump", dumpPath(QStringLiteral("tray.txt"))}}});
    if (read.size() != 3)
        probe({QJsonObject{{"dump", dumpPath(QStringLiteral("tray.txt"))}}});
    ASSERT_EQ(read.size(), 3) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(read[0].toObject()[QStringLiteral("role")].toString(), QStringLiteral("push button"));
    EXPECT_EQ(read[1].toObject()[QStringLiteral("role")].toString(), QStringLiteral("combo box"));

    // Settings, opened by a second launch: a page switched from the sidebar,
    // a switch toggled and a face turned on, each stored as a click stores it.
    m_second.setProcessEnvironment(environment());
    m_second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
    ASSERT_TRUE(appSays(QStringLiteral("settings opened"))) << m_output.toStdString();
    const QString settings = QStringLiteral("Velmarch Settings");
    read = probe({QJsonObject{{"do", "Toggle"}, {"on", "Breaks"}, {"under", settings}, {"wait", 15}},
                  QJsonObject{{"do", "Toggle"},
                              {"on", "Remind me to rest my eyes"},
                              {"role", "push button"},
                              {"under", settings},
                              {"wait", 15}},
                  QJsonObject{{"dump", dumpPath(QStringLiteral("settings.txt"))}}});
    ASSERT_EQ(read.size(), 3) << m_probeErrors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored()["breaksOn"].toBool(); }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();

    read = probe({QJsonObject{{"do", "Toggle"}, {"on", "Faces"}, {"under", settings}, {"wait", 15}},
                  QJsonObject{{"do", "Toggle"},
                              {"on", "Calendar"},
                              {"role", "list item"},
                              {"under", settings},
                              {"wait", 15}}});
    ASSERT_EQ(read.size(), 2) << m_probeErrors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stored()["facesOn"].toArray().contains(QStringLiteral("calendar")); }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();
}
