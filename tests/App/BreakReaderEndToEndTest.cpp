#include "Support/Fakes/FakeStatusNotifierWatcher.h"
#include "Support/ReaderApp.h"
#include "Support/StopProcess.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application with its accessibility bus on the test's private
// session bus, read, driven and listened to from outside through AT-SPI as a
// screen reader does.
class BreakReader : public ReaderApp
{
protected:
    void stageWith(const QJsonObject &stored)
    {
        startReader(stored, {"dbus-daemon", "dbus-send", "xdotool"});
    }

    void TearDown() override
    {
        stopProcess(m_listener, WaitMs);
        ReaderApp::TearDown();
    }

    // Starts listening for these events of the application for that long;
    // true once the listener is registered.
    bool listen(int seconds, const QStringList &events)
    {
        m_listener.setProcessEnvironment(readerEnvironment());
        m_listener.start(m_python,
                         QStringList{QStringLiteral(VELMARCH_SOURCE_DIR
                                                    "/tests/App/atspi_events.py"),
                                     QString::number(m_app.processId()),
                                     QString::number(seconds)}
                             + events);
        return QTest::qWaitFor(
            [&] {
                m_heard += QString::fromUtf8(m_listener.readAllStandardOutput());
                return m_heard.contains(QStringLiteral("listening"));
            },
            WaitMs);
    }

    // Waits until the listener has heard an event whose source is named
    // with this start; the event, or nothing.
    QJsonObject heard(const QString &type, const QString &nameStart, int waitMs)
    {
        QJsonObject found;
        (void) QTest::qWaitFor(
            [&] {
                m_heard += QString::fromUtf8(m_listener.readAllStandardOutput());
                for (const QString &line : m_heard.split(u'\n')) {
                    const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
                    if (event[u"type"].toString() == type
                        && event[u"name"].toString().startsWith(nameStart)) {
                        found = event;
                        return true;
                    }
                }
                return false;
            },
            waitMs);
        return found;
    }

    QProcess m_listener;
    QString m_heard;
};

QJsonObject prefixed(const QString &start, const QString &role = {})
{
    QJsonObject step{{"find", start}, {"prefix", true}, {"wait", 15}};
    if (!role.isEmpty())
        step[u"role"] = role;
    return step;
}

} // namespace

// A break started from the tray reads its time left, what to do, the running
// job and the skip button; pressing the button through the reader skips it.
TEST_F(BreakReader, readsTheBreakAndSkipsItFromTheReader)
{
    stageWith({{"idleMinutes", 60},
               {"welcomeSeen", true},
               {"nightMode", "off"},
               {"breaksOn", true},
               {"breakSeconds", 600}});
    if (!staged())
        return;
    QDBusConnection bus = readerBus();
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.serve(bus));
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items().isEmpty(); }, WaitMs));
    report(QStringLiteral("id,cmd:e2e,title,Build the docs"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();

    bus.asyncCall(QDBusMessage::createMethodCall(watcher.sender,
                                                 QStringLiteral("/StatusNotifierItem"),
                                                 QStringLiteral("org.kde.StatusNotifierItem"),
                                                 QStringLiteral("Activate"))
                  << 10 << 10);
    ASSERT_TRUE(appSays(QStringLiteral("menu panel opened"))) << m_output.toStdString();
    QJsonArray read = probe({QJsonObject{{"do", "Press"}, {"on", "Eye Break Now"}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    ASSERT_TRUE(appSays(QStringLiteral("break curtain shown on 1 screens")))
        << m_output.toStdString();

    const QString curtain = QStringLiteral("Velmarch break");
    read = probe({QJsonObject{{"find", curtain}, {"wait", 15}},
                  prefixed(QStringLiteral("Eye break, ")),
                  prefixed(QStringLiteral("Rest your eyes, ")),
                  prefixed(QStringLiteral("Build the docs, ")),
                  QJsonObject{{"find", "Skip break"}, {"role", "push button"}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_GE(read[0].toObject()[u"children"].toInt(), 5);
    const QRegularExpressionMatch left = QRegularExpression(
                                             QStringLiteral("^Eye break, (\\d+) seconds left$"))
                                             .match(read[1].toObject()[u"name"].toString());
    ASSERT_TRUE(left.hasMatch()) << read[1].toObject()[u"name"].toString().toStdString();
    EXPECT_GT(left.captured(1).toInt(), 0);
    EXPECT_LE(left.captured(1).toInt(), 600);
    EXPECT_EQ(read[2].toObject()[u"role"].toString(), QStringLiteral("label"));
    const QJsonObject skip = read[4].toObject();
    EXPECT_TRUE(skip[u"actions"].toArray().contains(QStringLiteral("Press")))
        << QJsonDocument(skip).toJson().toStdString();
    EXPECT_TRUE(skip[u"enabled"].toBool());

    read = probe({QJsonObject{{"do", "Press"}, {"on", "Skip break"}, {"under", curtain}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("break curtain closed"))) << m_output.toStdString();
}

// A job that finishes on the Away face is heard at once: its row's name
// changes, and the reader is told.
TEST_F(BreakReader, aFinishedJobsRowIsAnnounced)
{
    stageWith({{"idleMinutes", 1},
               {"welcomeSeen", true},
               {"nightMode", "off"},
               {"currentFace", "away"},
               {"faceOrder", QJsonArray{"away"}},
               {"facesOn", QJsonArray{"away"}}});
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on away"))) << m_output.toStdString();
    report(QStringLiteral("id,cmd:e2e,title,Build the docs"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    const QJsonArray read = probe({prefixed(QStringLiteral("Build the docs, Running"))});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();

    ASSERT_TRUE(listen(60, {QStringLiteral("object:property-change:accessible-name")}))
        << m_heard.toStdString();
    // The application learns of the new listener through the registry; the
    // change is reported until the reader hears it.
    QJsonObject event;
    for (int attempt = 0; attempt < 5 && event.isEmpty(); ++attempt) {
        report(QStringLiteral("id,cmd:e2e,title,Build the docs,state,running"));
        report(QStringLiteral("id,cmd:e2e,title,Build the docs,state,done"));
        event = heard(QStringLiteral("object:property-change:accessible-name"),
                      QStringLiteral("Build the docs, Done"),
                      6000);
    }
    ASSERT_FALSE(event.isEmpty()) << m_heard.toStdString() << m_output.toStdString();
    EXPECT_EQ(event[u"role"].toString(), QStringLiteral("label"));
}
