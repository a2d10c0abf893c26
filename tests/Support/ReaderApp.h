#pragma once

#include "Support/CommandSend.h"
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

#include <initializer_list>

#include <gtest/gtest.h>

// The staged application with its accessibility bus started on the test's
// private session bus, read and driven from outside through AT-SPI as a
// screen reader does. Subclasses call startReader() once SetUp has not
// skipped, and stop their own processes before this TearDown.
class ReaderApp : public StagedApp
{
protected:
    static constexpr int ReaderWaitMs = 30000;

    // The name of the test's own connection to the private session bus.
    static QString readerConnection() { return QStringLiteral("reader"); }

    // Skips without the accessibility bus launcher or the Python bindings.
    void SetUp() override
    {
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                  {QStringLiteral("/usr/bin")});
        if (!QFile::exists(launcher()) || m_python.isEmpty()
            || QProcess::execute(m_python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")})
                   != 0)
            GTEST_SKIP() << "at-spi2-core or python3-pyatspi is not installed";
    }

    // Stages the stored settings and starts the accessibility bus; callers
    // return when it skipped or failed (see staged()).
    void startReader(const QJsonObject &stored, std::initializer_list<const char *> tools)
    {
        stage(QJsonDocument(stored).toJson(), tools);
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
        m_launcher.start(launcher(), {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(m_launcher.waitForStarted(ReaderWaitMs));
        QDBusConnection bus = readerBus();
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
            ReaderWaitMs))
            << "the accessibility bus never started";
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_listener, &m_app, &m_launcher})
            stopProcess(*process, ReaderWaitMs);
        QDBusConnection::disconnectFromBus(readerConnection());
    }

    QDBusConnection readerBus() const
    {
        return QDBusConnection::connectToBus(m_bus->address(), readerConnection());
    }

    // The application's environment; subclasses add to it.
    virtual QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        // The application finds the accessibility bus through the session bus.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return env;
    }

    // The environment of the reader's own scripts: the accessibility bus,
    // off the display.
    QProcessEnvironment readerEnvironment() const
    {
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_a11yAddress);
        return env;
    }

    QString run(const QString &program, const QStringList &arguments)
    {
        return runTool(environment(), program, arguments, ReaderWaitMs);
    }

    // Stands in for the desktop's tray host; served before the launch, it
    // gets the application's tray item.
    bool serveTray()
    {
        QDBusConnection bus = readerBus();
        return m_tray.serve(bus);
    }

    // Opens the tray's panel as the tray host does, once the item is in.
    void openTrayPanel()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_tray.items().isEmpty(); }, ReaderWaitMs));
        readerBus().asyncCall(
            QDBusMessage::createMethodCall(m_tray.sender,
                                           QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                           QStringLiteral("Activate"))
            << 10 << 10);
        ASSERT_TRUE(appSays(QStringLiteral("menu panel opened"))) << m_output.toStdString();
    }

    // Opens Settings as a second launch does.
    void openSettings(QProcess &second)
    {
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(VELMARCH_STAGE_DIR "/bin/velmarch-app"), {});
        ASSERT_TRUE(appSays(QStringLiteral("settings opened"))) << m_output.toStdString();
    }

    // A job reported on the bus as the command line tool reports it.
    void report(const QString &fields)
    {
        run(QStringLiteral("dbus-send"),
            commandSend(QStringLiteral("dict:string:string:") + fields));
    }

    // Runs the steps of the probe against the application; one result each,
    // up to the first that found nothing.
    QJsonArray probe(const QJsonArray &steps)
    {
        QProcess process;
        process.setProcessEnvironment(readerEnvironment());
        process.start(m_python,
                      {QStringLiteral(VELMARCH_SOURCE_DIR "/tests/App/") + m_probeScript,
                       QString::number(m_app.processId()),
                       QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
        // The application answers the reader meanwhile; the test's bus objects too.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, m_probeWaitMs))
            process.kill();
        m_probeErrors += QString::fromUtf8(process.readAllStandardError());
        return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    }

    // Starts listening for these events of the application for that long;
    // true once the listener is registered. Started before the application,
    // it hears the application from its start.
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
            ReaderWaitMs);
    }

    // The application's events heard so far, in the order they came.
    QList<QJsonObject> heardEvents()
    {
        m_heard += QString::fromUtf8(m_listener.readAllStandardOutput());
        QList<QJsonObject> events;
        for (const QString &line : m_heard.split(u'\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
            if (!event.isEmpty() && event[u"pid"].toInteger() == m_app.processId())
                events.append(event);
        }
        return events;
    }

    // Waits until the listener has heard an event whose source is named
    // with this start; the event, or nothing.
    QJsonObject heard(const QString &type, const QString &nameStart, int waitMs)
    {
        QJsonObject found;
        (void) QTest::qWaitFor(
            [&] {
                for (const QJsonObject &event : heardEvents()) {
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

    QString m_python;
    QString m_a11yAddress;
    QProcess m_launcher;
    QProcess m_listener;
    QString m_heard;
    FakeStatusNotifierWatcher m_tray;
    QString m_probeErrors;
    // The probe script in tests/App, and how long a whole run of it may take.
    QString m_probeScript = QStringLiteral("atspi_probe.py");
    int m_probeWaitMs = 2 * ReaderWaitMs;

private:
    static QString launcher() { return QStringLiteral("/usr/libexec/at-spi-bus-launcher"); }
};
