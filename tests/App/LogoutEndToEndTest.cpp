#include "Support/StagedApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

struct Ending
{
    const char *name;
    bool xServer; // the X server stops
    bool bus;     // the session bus stops
};

void PrintTo(const Ending &ending, std::ostream *out)
{
    *out << ending.name;
}

// The staged application in a session of its own, an X server and a session bus that the
// test stops as a logout does, with the display up and ticking.
class Logout
    : public StagedApp
    , public ::testing::WithParamInterface<Ending>
{
protected:
    void SetUp() override
    {
        stage(R"({"idleMinutes": 1, "welcomeSeen": true, "breaksOn": true, )"
              R"("currentFace": "digitalClock", "widgetBoards": "{\"boards\":[{\"glass\":)"
              R"(\"clear\",\"id\":\"deck1\",\"tint\":\"theme\",\"widgets\":[]}],)"
              R"(\"schema\":1}"})",
              {"dbus-daemon", "Xvfb"});
        if (!staged())
            return;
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
    }

    void TearDown() override
    {
        StagedApp::TearDown();
        for (QProcess *process : {&m_xServer, &m_ownBus})
            stopProcess(*process, WaitMs);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(u"DISPLAY"_qs, m_ownDisplay);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, m_ownBusAddress);
        env.insert(u"QT_LOGGING_RULES"_qs, u"velmarch.*.debug=true"_qs);
        env.insert(u"VELMARCH_IDLE_SECONDS_FOR_TESTS"_qs, u"1"_qs);
        return env;
    }

    QJsonObject settings() const
    {
        QFile file(QDir(m_configPath).filePath(u"defaults.json"_qs));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QProcess m_xServer;
    QProcess m_ownBus;
    QString m_ownDisplay;
    QString m_ownBusAddress;
};

} // namespace

// However the session goes, the application ends cleanly, and what it saves on quit (the
// break statistics) is saved.
TEST_P(Logout, theSessionGoingEndsTheApplicationCleanly)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(u"display opened on digitalClock, by idle"_qs)) << m_output.toStdString();
    ASSERT_TRUE(appSays(u"break phase: counting"_qs)) << m_output.toStdString();
    ASSERT_FALSE(settings().contains(u"breakStats"_qs));

    // Together, as a logout stops them.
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
}

INSTANTIATE_TEST_SUITE_P(Endings,
                         Logout,
                         ::testing::Values(Ending{"xServerAndBus", true, true},
                                           Ending{"xServerAlone", true, false},
                                           Ending{"busAlone", false, true}),
                         [](const ::testing::TestParamInfo<Ending> &info) {
                             return std::string(info.param.name);
                         });
