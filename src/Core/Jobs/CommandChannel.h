#pragma once

#include "Core/Jobs/BusSocket.h"

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>

#include <deque>
#include <mutex>
#include <optional>

#include <sys/types.h>

class CommandGate;
class JobStore;
class QDateTime;

// Receives job messages from the command-line tool and agent hooks: a
// session-bus method "command" taking one a{ss} dictionary. Only callers
// running as our own user are heard; the gate that checks them answers on a
// thread of its own, and what it lets through is applied here, on the
// channel's thread.
class CommandChannel final : public QObject
{
    Q_OBJECT

public:
    // A message larger than this is refused unread: no field of a message is
    // read past a few hundred characters.
    static constexpr qsizetype MaxMessageEntries = 32;
    static constexpr qsizetype MaxMessageLength = 64 * 1024; // UTF-16 units, keys and values

    // The store outlives the channel.
    CommandChannel(JobStore &jobs, QDBusConnection bus, QObject *parent = nullptr);
    CommandChannel(JobStore &jobs, QDBusConnection bus, uid_t ownUid, QObject *parent = nullptr);
    ~CommandChannel() override;

    // Registers the object on the bus; false when the bus refused it.
    bool start();
    // Leaves the bus and applies what the gate accepted until then; at quit.
    void stop();

    // Applies one message to the store, or nothing when a check fails.
    static void receive(const QMap<QString, QString> &message, JobStore &jobs, const QDateTime &now);
    // The caller's user as the bus told it; none when it could not tell,
    // also when the caller had already left.
    static bool accepts(std::optional<uid_t> callerUid, uid_t ownUid, BusSocket::Reach reach);
    static bool isOversized(const QMap<QString, QString> &message);
    static constexpr qsizetype MaxPathLength = 4096;
    // A second launch with a theme pack asks the running instance to import
    // it; only an absolute path of a sane length is passed on.
    static bool isPackPath(const QString &path);

signals:
    // A second launch asks the running instance to open its settings.
    void openSettingsRequested();
    void importPackRequested(const QString &path);
    // A desktop shortcut's command asks to show or hide the display.
    void toggleDisplayRequested();

private:
    // An accepted call, promised on the gate's thread, and kept once applied here.
    void promise(const QString &what);
    void kept();
    void leaveBus();

    JobStore &m_jobs;
    QDBusConnection m_bus;
    QThread m_gateThread;
    CommandGate *m_gate; // deleted on its thread as the thread ends
    bool m_registered = false;
    std::mutex m_promisedLock;
    std::deque<quint64> m_promised; // in the order of the calls
};
