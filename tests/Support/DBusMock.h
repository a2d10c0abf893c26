/*
 * Runs python3-dbusmock as a child process and talks to it over D-Bus. The constructor does the
 * whole start-up and blocks until the service name appears on the bus, the child exits or ten
 * seconds pass. Failure only leaves ready() false, so a test asks that before it calls
 * addMethod().
 */
#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// A python3-dbusmock service on the private session bus, or on the bus at
// the address given, for as long as it lives.
class DBusMock
{
public:
    DBusMock(const QString &service, const QStringList &arguments, const QString &busAddress = {})
        : m_service(service)
        , m_bus(busAddress.isEmpty()
                    ? QDBusConnection::sessionBus()
                    : QDBusConnection::connectToBus(busAddress, QStringLiteral("mock ") + service))
        , m_ownBus(!busAddress.isEmpty())
    {
        // Returning here leaves the process unstarted and m_ready false. The environment variable
        // counts only when no address was given.
        if ((busAddress.isEmpty() && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            || !QFile::exists(QStringLiteral("/usr/bin/python3")) || !m_bus.isConnected())
            return;
        if (m_ownBus) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child is started with --session, so this variable is what puts it on the same
            // bus as m_bus.
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
            m_process.setProcessEnvironment(env);
        }
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{"-m", "dbusmock", "--session"} + arguments);
        m_process.start();
        QDBusConnectionInterface *bus = m_bus.interface();
        QElapsedTimer timer;
        timer.start();
        // Waiting on the child rather than sleeping ends the loop early when it dies at once, for
        // example because the module isn't installed.
        while (timer.elapsed() < 10000 && m_process.state() != QProcess::NotRunning
               && !bus->isServiceRegistered(service))
            m_process.waitForFinished(50);
        m_ready = bus->isServiceRegistered(service);
    }
    ~DBusMock()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
        // Qt keeps a named connection until it is disconnected by name; the shared session
        // connection must stay for its other users.
        if (m_ownBus)
            QDBusConnection::disconnectFromBus(m_bus.name());
    }
    // False without a private bus or python3-dbusmock: the test skips.
    bool ready() const { return m_ready; }

    // Gives the mock's object at the path a method whose Python code sets ret.
    bool addMethod(const QString &path,
                   const QString &interface,
                   const QString &name,
                   const QString &inSignature,
                   const QString &outSignature,
                   const QString &code) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service,
                                                           path,
                                                           QStringLiteral(
                                                               "org.freedesktop.DBus.Mock"),
                                                           QStringLiteral("AddMethod"));
        call.setArguments({interface, name, inSignature, outSignature, code});
        // The call blocks for the reply; an error or a timeout gives false.
        return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QString m_service;
    QDBusConnection m_bus;
    bool m_ownBus = false;
    QProcess m_process;
    bool m_ready = false;
};
