#pragma once

#include "Core/Jobs/BusSocket.h"
#include "Core/Jobs/CallerUsers.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

#include <sys/types.h>

// The command channel's object on the bus. It runs on a thread of its own,
// so each caller's user is known however long the main thread is busy
// (learnt as the caller connects, or asked as its call arrives, while a
// caller that wants an answer still waits), and the answer goes out at once.
// Accepted calls go on as signals, in their order of arrival.
class CommandGate final
    : public QObject
    , protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velmarch")

public:
    // Calls waiting for the bus to name their user; more are refused.
    static constexpr qsizetype MaxWaitingCalls = 1024;
    static constexpr int CallerCheckTimeoutMs = 10000;
    // The bus never gives a unique name twice, so a caller once named stays
    // known after it left: the tool's last message may arrive after it.
    static constexpr qsizetype MaxKnownCallers = 256;

    CommandGate(QDBusConnection bus, uid_t ownUid);

    // Starts learning callers' users as they connect; before it, or without
    // it, each caller is asked about as its call arrives.
    void watchCallers();

public slots:
    void command(const QMap<QString, QString> &message);
    void openSettings();
    void importPack(const QString &path);
    void toggleDisplay();

signals:
    void commandAccepted(const QMap<QString, QString> &message);
    void openSettingsAccepted();
    void importPackAccepted(const QString &path);
    void toggleDisplayAccepted();

private:
    struct Waiting
    {
        quint64 ticket = 0;
        QDBusMessage call;
        std::function<void()> onAccepted;
        bool decided = false;
        std::optional<uid_t> callerUid; // none when the bus could not tell
    };

    // Defers the current call's answer until the bus has named its user.
    void checkCaller(std::function<void()> onAccepted);
    void decide(quint64 ticket, std::optional<uid_t> callerUid);
    void remember(const QString &caller, uid_t uid);
    // Answers and passes on decided calls in their order of arrival.
    void finishDecided();

    QDBusConnection m_bus;
    uid_t m_ownUid;
    BusSocket m_socket;
    // Decides whether a caller the bus can no longer name was ours.
    BusSocket::Reach m_reach;
    bool m_saidUnnamedRefused = false;
    std::deque<Waiting> m_waiting;
    quint64 m_nextTicket = 0;
    QHash<QString, uid_t> m_knownCallers;
    std::deque<QString> m_knownOrder;
    CallerUsers m_users; // last: it stops before the rest goes
};
