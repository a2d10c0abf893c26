#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A session bus of a test's own, so no other test's use of a name gets in the way.
// The services it starts on demand run in its environment. It listens where
// the daemon chooses, or on `listen` when given.
class PrivateBus
{
public:
    explicit PrivateBus(
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        const QString &listen = {})
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("--session"),
                              QStringLiteral("--nofork"),
                              QStringLiteral("--print-address=1")};
        if (!listen.isEmpty())
            arguments.append(QStringLiteral("--address=") + listen);
        m_daemon.start(daemon, arguments);
        if (!m_daemon.waitForStarted(30000))
            return;
        const QDeadlineTimer deadline(30000);
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(30000))
            m_daemon.kill();
    }

    // Empty when the daemon could not start.
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
