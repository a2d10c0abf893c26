#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

#include <sys/types.h>

class JobStore;
class QDateTime;

// Receives job messages from the command-line tool and agent hooks: a
// session-bus method "command" taking one a{ss} dictionary, with no reply.
// Only callers running as our own user are heard.
class CommandChannel final
    : public QObject
    , protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velmarch")

public:
    // What the bus said about a caller's user.
    struct Caller
    {
        std::optional<uid_t> uid; // none: the bus could not tell
        bool hasLeft = false;     // it disconnected before we could ask
        friend bool operator==(const Caller &, const Caller &) = default;
    };

    // The store outlives the channel.
    CommandChannel(JobStore &jobs, QDBusConnection bus, QObject *parent = nullptr);
    CommandChannel(JobStore &jobs, QDBusConnection bus, uid_t ownUid, QObject *parent = nullptr);

    // Registers the object on the bus; false when the bus refused it.
    bool start();

    // Applies one message to the store, or nothing when a check fails.
    static void receive(const QMap<QString, QString> &message, JobStore &jobs, const QDateTime &now);
    static bool accepts(const Caller &caller, uid_t ownUid);

public slots:
    Q_NOREPLY void command(const QMap<QString, QString> &message);
    // A second launch asks the running instance to open its settings.
    void openSettings();

signals:
    void openSettingsRequested();

private:
    bool isCallerOurUser();

    JobStore &m_jobs;
    QDBusConnection m_bus;
    uid_t m_ownUid;
};
