/*
 * Holds each bus call in an arrival-ordered queue until its sender's user is known, then answers
 * it and passes it on as a signal. A slot checks its arguments, and checkCaller gives the call a
 * ticket and takes the user from the cache, the watcher or a question to the bus. decide marks the
 * ticket, and finishDecided releases calls from the front. Queue and cache are touched on the
 * gate's own thread, so they have no lock.
 */
#include "Core/Jobs/CommandGate.h"

#include "Core/Jobs/CommandChannel.h"
#include "Core/Jobs/CommandLog.h"
#include "Core/LogText.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

// The parameter is moved from first, so the later initialisers read m_bus; they run in the
// header's declaration order.
CommandGate::CommandGate(QDBusConnection bus, uid_t ownUid)
    : m_bus(std::move(bus))
    , m_ownUid(ownUid)
    , m_socket(BusSocket::of(m_bus))
    , m_reach(m_socket.reach(ownUid))
    , m_users(m_socket.address())
{}

void CommandGate::watchCallers()
{
    // A failed start is only logged, as checkCaller can still ask the bus about each caller.
    if (!m_users.start())
        qCDebug(lcCommand).noquote() << "callers are named as they call, not as they connect";
}

void CommandGate::checkCaller(std::function<void()> onAccepted)
{
    // A direct C++ call has no sender to check, so it is dropped and onAccepted never runs.
    if (!calledFromDBus())
        return;
    // Decided calls stuck behind an undecided one count too; with 1024 held, the next is refused.
    if (m_waiting.size() >= qsizetype(MaxWaitingCalls)) {
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many calls at once"));
        return;
    }
    // Without this Qt would send an empty success reply as soon as the slot returns.
    setDelayedReply(true);
    const quint64 ticket = m_nextTicket++;
    const QString caller = message().service();
    // Queued even when the caller is already known, so a cached answer cannot overtake an earlier
    // call. The message is copied because the D-Bus context ends with the slot.
    m_waiting.push_back({ticket, message(), std::move(onAccepted)});
    if (const auto known = m_knownCallers.constFind(caller); known != m_knownCallers.cend()) {
        decide(ticket, *known);
        return;
    }
    // Answered on the watching thread; decided on this one.
    const bool watched = m_users.find(caller, [this, ticket, caller](std::optional<uid_t> uid) {
        QMetaObject::invokeMethod(
            this,
            [this, ticket, caller, uid] {
                // An unknown user is not cached, so a later call gets another try.
                if (uid)
                    remember(caller, *uid);
                decide(ticket, uid);
            },
            Qt::QueuedConnection);
    });
    if (watched)
        return;

    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixUser"));
    ask << caller;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, CallerCheckTimeoutMs), this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, ticket, caller](QDBusPendingCallWatcher *answer) {
                const QDBusPendingReply<uint> reply = *answer;
                answer->deleteLater();
                // An error or the 10-second timeout still decides the call; left undecided, it
                // would block every call behind it.
                if (!reply.isValid()) {
                    decide(ticket, std::nullopt);
                    return;
                }
                remember(caller, reply.value());
                decide(ticket, reply.value());
            });
}

void CommandGate::remember(const QString &caller, uid_t uid)
{
    // Two calls from one caller can both be looked up at once. A second entry in m_knownOrder
    // would later evict the name too early.
    if (m_knownCallers.contains(caller))
        return;
    m_knownCallers.insert(caller, uid);
    m_knownOrder.push_back(caller);
    // The 257th name pushes out the one learnt first, however recently it called.
    if (m_knownOrder.size() > std::size_t(MaxKnownCallers)) {
        m_knownCallers.remove(m_knownOrder.front());
        m_knownOrder.pop_front();
    }
}

void CommandGate::decide(quint64 ticket, std::optional<uid_t> callerUid)
{
    for (Waiting &waiting : m_waiting) {
        if (waiting.ticket == ticket) {
            waiting.decided = true;
            waiting.callerUid = callerUid;
            break;
        }
    }
    finishDecided();
}

void CommandGate::finishDecided()
{
    // Only the front may leave. If tickets 5, 6 and 7 wait and 6 is decided first, nothing moves;
    // once 5 is decided, 5 and 6 go and 7 stays.
    while (!m_waiting.empty() && m_waiting.front().decided) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        const bool wantsReply = waiting.call.isReplyRequired();
        if (!CommandChannel::accepts(waiting.callerUid, m_ownUid, m_reach)) {
            // A caller that left before the bus named it may well have been
            // our own user: it is not called foreign, only unknown.
            const QString why = waiting.callerUid
                                    ? QStringLiteral("not our user")
                                    : QStringLiteral("the bus could not name its user");
            qCDebug(lcCommand).noquote() << QStringLiteral("dropped a call from ")
                                                + logQuoted(waiting.call.service())
                                                + QStringLiteral(": ") + why;
            if (!waiting.callerUid && !std::exchange(m_saidUnnamedRefused, true))
                qCInfo(lcCommand).noquote()
                    << "one-way messages whose sender left before the bus named its user are "
                       "refused: other users may be able to open this bus's socket. A script "
                       "should wait for the answer (dbus-send --print-reply) or use the "
                       "velmarch tool";
            if (wantsReply)
                m_bus.send(waiting.call.createErrorReply(QDBusError::AccessDenied, why));
            continue;
        }
        // Passed on before the answer, so a caller that waits for it finds
        // the call queued ahead of anything it does next.
        waiting.onAccepted();
        if (wantsReply)
            m_bus.send(waiting.call.createReply());
    }
}

void CommandGate::command(const QMap<QString, QString> &message)
{
    // Checked before queueing, so a waiting call never holds more than the size limit.
    if (CommandChannel::isOversized(message)) {
        qCDebug(lcCommand).noquote() << "refused an oversized message";
        if (calledFromDBus())
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("message too large"));
        return;
    }
    checkCaller([this, message] { emit commandAccepted(message); });
}

void CommandGate::openSettings()
{
    checkCaller([this] { emit openSettingsAccepted(); });
}

void CommandGate::toggleDisplay()
{
    checkCaller([this] { emit toggleDisplayAccepted(); });
}

void CommandGate::importPack(const QString &path)
{
    if (!CommandChannel::isPackPath(path)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not an absolute path"));
        return;
    }
    checkCaller([this, path] { emit importPackAccepted(path); });
}
