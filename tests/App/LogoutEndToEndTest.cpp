#include "Support/StagedApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

struct Ending
{
    const char *name;
    bool xServer; // the X server stops
    bool bus;     // the session bus stops
    bool sound;   // a sound server runs with the Flip tick playing, and stops too
    int runs;     // how many sessions end so, one after another
};

void PrintTo(const Ending &ending, std::ostream *out)
{
    *out << ending.name;
}

// The staged application in a session of its own, an X server, a session bus and, where the
// case has one, a sound server, that the test stops as a logout does, with the display up and
// ticking.
class Logout
    : public StagedApp
    , public ::testing::WithParamInterface<Ending>
{
protected:
    void SetUp() override
    {
        // The Flip clock with seconds ticks once a second, night or day, which keeps a sound
        // stream open.
        m_defaults = QByteArray(R"({"idleMinutes": 1, "welcomeSeen": true, "breaksOn": true, )")
                     + (GetParam().sound ? R"("style.digitalClock": "flip", "clockSeconds": true, )"
                                           R"("sound.tick": true, "nightMode": "off", )"
                                         : "")
                     + R"("currentFace": "digitalClock", "widgetBoards": "{\"boards\":[{\"glass\":)"
                       R"(\"clear\",\"id\":\"deck1\",\"tint\":\"theme\",\"widgets\":[]}],)"
                       R"(\"schema\":1}"})";
        if (GetParam().sound)
            stage(m_defaults, {"dbus-daemon", "Xvfb", "pulseaudio", "pactl"});
        else
            stage(m_defaults, {"dbus-daemon", "Xvfb"});
    }

    void TearDown() override
    {
        StagedApp::TearDown();
        stopSession();
    }

    // A new X server and session bus, and the sound server where the case has one.
    void startSession()
    {
        m_xServer.setProcessChannelMode(QProcess::SeparateChannels);
        m_xServer.start(u"Xvfb"_qs,
                        {u"-displayfd"_qs,
                         u"1"_qs,
                         u"-screen"_qs,
                         u"0"_qs,
                         u"1280x800x24"_qs,
                         u"-nolisten"_qs,
                         u"tcp"_qs});
        ASSERT_TRUE(m_xServer.waitForStarted(WaitMs));
        const QDeadlineTimer numbered(WaitMs);
        while (!m_xServer.canReadLine()
               && m_xServer.waitForReadyRead(int(numbered.remainingTime()))) {
        }
        m_ownDisplay = u":"_qs + QString::fromLatin1(m_xServer.readLine().trimmed());
        ASSERT_NE(m_ownDisplay, u":"_qs);

        m_ownBus.start(u"dbus-daemon"_qs,
                       {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
        ASSERT_TRUE(m_ownBus.waitForStarted(WaitMs));
        const QDeadlineTimer addressed(WaitMs);
        while (!m_ownBus.canReadLine()
               && m_ownBus.waitForReadyRead(int(addressed.remainingTime()))) {
        }
        m_ownBusAddress = QString::fromUtf8(m_ownBus.readLine().trimmed());
        ASSERT_FALSE(m_ownBusAddress.isEmpty());

        if (!GetParam().sound)
            return;
        // Its files in a folder of its own; a null sink stands for the speakers.
        m_soundFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_soundFolder->isValid());
        const QString socket = m_soundFolder->filePath(u"native"_qs);
        m_soundServerAddress = u"unix:"_qs + socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            env.insert(QString::fromLatin1(folder), m_soundFolder->path());
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_qs);
        m_soundServer.setProcessEnvironment(env);
        m_soundServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_soundServer.setStandardOutputFile(QProcess::nullDevice());
        m_soundServer.start(u"pulseaudio"_qs,
                            {u"-n"_qs,
                             u"--daemonize=no"_qs,
                             u"--exit-idle-time=-1"_qs,
                             u"--use-pid-file=no"_qs,
                             u"--log-level=error"_qs,
                             u"--log-target=stderr"_qs,
                             u"-L"_qs,
                             u"module-null-sink"_qs,
                             u"-L"_qs,
                             u"module-native-protocol-unix auth-anonymous=1 socket="_qs + socket});
        ASSERT_TRUE(m_soundServer.waitForStarted(WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, WaitMs))
            << "the sound server did not start";
    }

    void stopSession()
    {
        for (QProcess *process : {&m_soundServer, &m_xServer, &m_ownBus})
            stopProcess(*process, WaitMs);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(u"DISPLAY"_qs, m_ownDisplay);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, m_ownBusAddress);
        env.insert(u"QT_LOGGING_RULES"_qs, u"velmarch.*.debug=true"_qs);
        env.insert(u"VELMARCH_IDLE_SECONDS_FOR_TESTS"_qs, u"1"_qs);
        if (GetParam().sound)
            env.insert(u"PULSE_SERVER"_qs, m_soundServerAddress);
        return env;
    }

    // The application has a playback stream open on the sound server.
    bool soundPlays() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PULSE_SERVER"_qs, m_soundServerAddress);
        env.insert(u"HOME"_qs, m_soundFolder->path());
        return !runTool(env, u"pactl"_qs, {u"list"_qs, u"short"_qs, u"sink-inputs"_qs}, WaitMs)
                    .trimmed()
                    .isEmpty();
    }

    QJsonObject settings() const
    {
        QFile file(QDir(m_configPath).filePath(u"defaults.json"_qs));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // One session from its start to its end: the application ends cleanly, and what it saves
    // on quit (the break statistics) is saved.
    void endOneSession()
    {
        QFile stored(QDir(m_configPath).filePath(u"defaults.json"_qs));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stored.write(m_defaults);
        stored.close();
        ASSERT_NO_FATAL_FAILURE(startSession());
        m_output.clear();
        m_read = 0;
        ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
        ASSERT_TRUE(appSays(u"display opened on digitalClock, by idle"_qs))
            << m_output.toStdString();
        ASSERT_TRUE(appSays(u"break phase: counting"_qs)) << m_output.toStdString();
        if (GetParam().sound) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return soundPlays(); }, WaitMs))
                << "no sound stream open\n"
                << m_output.toStdString();
        }
        ASSERT_FALSE(settings().contains(u"breakStats"_qs));

        // Together, as a logout stops them.
        if (GetParam().sound)
            m_soundServer.terminate();
        if (GetParam().xServer)
            m_xServer.terminate();
        if (GetParam().bus)
            m_ownBus.terminate();

        ASSERT_TRUE(QTest::qWaitFor([&] { return m_app.state() == QProcess::NotRunning; }, WaitMs))
            << m_output.toStdString();
        m_output += QString::fromUtf8(m_app.readAll());
        EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit) << m_output.toStdString();
        EXPECT_EQ(m_app.exitCode(), 0) << m_output.toStdString();
        EXPECT_TRUE(m_output.contains(u"went away"_qs)) << m_output.toStdString();
        EXPECT_TRUE(settings().contains(u"breakStats"_qs)) << m_output.toStdString();
        stopSession();
    }

    QByteArray m_defaults;
    QProcess m_xServer;
    QProcess m_ownBus;
    QProcess m_soundServer;
    std::unique_ptr<QTemporaryDir> m_soundFolder;
    QString m_ownDisplay;
    QString m_ownBusAddress;
    QString m_soundServerAddress;
};

} // namespace

// However the session goes, the application ends cleanly, and what it saves on quit is saved;
// a race shows only now and then, so the cases that had one run several sessions.
TEST_P(Logout, theSessionGoingEndsTheApplicationCleanly)
{
    if (!staged())
        return;
    for (int run = 1; run <= GetParam().runs && !HasFailure(); ++run) {
        SCOPED_TRACE("session " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(endOneSession());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings,
    Logout,
    ::testing::Values(Ending{"xServerAndBus", true, true, false, 1},
                      Ending{"xServerAlone", true, false, false, 1},
                      Ending{"busAlone", false, true, false, 1},
                      // Once lost 3 of 24 sessions; more when the sound server went first.
                      Ending{"everythingWithTheSoundPlaying", true, true, true, 8}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });
