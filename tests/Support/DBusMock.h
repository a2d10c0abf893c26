#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

// A python3-dbusmock service on the private session bus, for as long as it lives.
class DBusMock
{
public:
    DBusMock(const QString &service, const QStringList &arguments)
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            || !QFile::exists(QStringLiteral("/usr/bin/python3")))
            return;
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{"-m", "dbusmock", "--session"} + arguments);
        m_process.start();
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && m_process.state() != QProcess::NotRunning
               && !bus->isServiceRegistered(service))
            m_process.waitForFinished(50);
        m_ready = bus->isServiceRegistered(service);
    }
    ~DBusMock()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    // False without a private bus or python3-dbusmock: the test skips.
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};
