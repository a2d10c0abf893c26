#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include <sys/types.h>

class JobStore;
class QDateTime;

// Receives job messages from the command-line tool and agent hooks: a
// session-bus method "command" taking one a{ss} dictionary. Only callers
// running as our own user are heard: the bus is asked who the caller is
// without blocking, and the empty answer goes out once that is known, so
// callers wait for it and are still there to be asked about.
class CommandChannel final
    : public QObject
    , protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velmarch")

public:
    // A message larger than this is refused unread: no field of a message is
    // read past a few hundred characters.
    static constexpr qsizetype MaxMessageEntries = 32;
    static constexpr qsizetype MaxMessageLength = 64 * 1024; // UTF-16 units, keys and values
    // Calls waiting for the bus to name their user; more are refused.
    static constexpr qsizetype MaxWaitingCalls = 1024;
    static constexpr int CallerCheckTimeoutMs = 10000;

    // The store outlives the channel.
    CommandChannel(JobStore &jobs, QDBusConnection bus, QObject *parent = nullptr);
    CommandChannel(JobStore &jobs, QDBusConnection bus, uid_t ownUid, QObject *parent = nullptr);

    // Registers the object on the bus; false when the bus refused it.
    bool start();

    // Applies one message to the store, or nothing when a check fails.
    static void receive(const QMap<QString, QString> &message, JobStore &jobs, const QDateTime &now);
    // The caller's user as the bus told it; none when it could not tell,
    // also when the caller had already left.
    static bool accepts(std::optional<uid_t> callerUid, uid_t ownUid);
    static bool isOversized(const QMap<QString, QString> &message);
    static constexpr qsizetype MaxPathLength = 4096;
    static bool isPackPath(const QString &path);

public slots:
    void command(const QMap<QString, QString> &message);
    // A second launch asks the running instance to open its settings.
    void openSettings();
    // A second launch with a theme pack asks the running instance to import
    // it; only an absolute path of a sane length is passed on.
    void importPack(const QString &path);
    // A desktop shortcut's command asks to show or hide the display.
    void toggleDisplay();

signals:
    void openSettingsRequested();
    void importPackRequested(const QString &path);
    void toggleDisplayRequested();

private:
    struct Waiting
    {
        quint64 ticket = 0;
        QDBusConnection bus;
        QDBusMessage call;
        std::function<void()> onAccepted;
        std::optional<bool> accepted; // none while the bus has not answered
    };

    // Defers the current call's answer until the bus has named its user.
    void checkCaller(std::function<void()> onAccepted);
    void decide(quint64 ticket, std::optional<uid_t> callerUid);
    // Answers and runs decided calls in their order of arrival.
    void finishDecided();

    JobStore &m_jobs;
    QDBusConnection m_bus;
    uid_t m_ownUid;
    std::deque<Waiting> m_waiting;
    quint64 m_nextTicket = 0;
};
