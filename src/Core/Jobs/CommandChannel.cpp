#include "Core/Jobs/CommandChannel.h"

#include "Core/Jobs/JobChange.h"
#include "Core/Jobs/JobStore.h"
#include "Core/LogText.h"
#include "Shared/Wire.h"

#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcCommand, "velmarch.command", QtInfoMsg)

namespace {

QString wireText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

CommandChannel::CommandChannel(JobStore &jobs, QDBusConnection bus, QObject *parent)
    : CommandChannel(jobs, std::move(bus), ::getuid(), parent)
{}

CommandChannel::CommandChannel(JobStore &jobs, QDBusConnection bus, uid_t ownUid, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_bus(std::move(bus))
    , m_ownUid(ownUid)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

bool CommandChannel::start()
{
    if (!m_bus.isConnected())
        return false;
    return m_bus.registerObject(wireText(Wire::objectPath),
                                wireText(Wire::interface),
                                this,
                                QDBusConnection::ExportAllSlots);
}

void CommandChannel::receive(const QMap<QString, QString> &message,
                             JobStore &jobs,
                             const QDateTime &now)
{
    const Job *existing = nullptr;
    const auto id = message.constFind(QStringLiteral("id"));
    if (id != message.cend()) {
        for (const Job &job : jobs.jobs()) {
            if (job.id == *id) {
                existing = &job;
                break;
            }
        }
    }

    const std::optional<JobChange> change = jobChange(message, existing, now);
    if (!change) {
        qCDebug(lcCommand).noquote() << "ignored a message";
        return;
    }
    switch (change->kind) {
    case JobChange::Kind::Remove:
        qCDebug(lcCommand).noquote() << QStringLiteral("remove ") + logQuoted(change->id);
        jobs.remove(change->id);
        break;
    case JobChange::Kind::Update:
        qCDebug(lcCommand).noquote() << QStringLiteral("update ") + logQuoted(change->job.id)
                                            + QLatin1Char(' ') + rawValue(change->job.state);
        jobs.update(change->job);
        break;
    }
}

bool CommandChannel::accepts(std::optional<uid_t> callerUid, uid_t ownUid)
{
    // A caller that left can no longer be placed, and may have been anyone.
    return callerUid == ownUid;
}

bool CommandChannel::isOversized(const QMap<QString, QString> &message)
{
    if (message.size() > MaxMessageEntries)
        return true;
    qsizetype length = 0;
    for (auto it = message.cbegin(); it != message.cend(); ++it)
        length += it.key().size() + it.value().size();
    return length > MaxMessageLength;
}

void CommandChannel::checkCaller(std::function<void()> onAccepted)
{
    if (!calledFromDBus())
        return;
    if (m_waiting.size() >= qsizetype(MaxWaitingCalls)) {
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many calls at once"));
        return;
    }
    setDelayedReply(true);
    const quint64 ticket = m_nextTicket++;
    m_waiting.push_back({ticket, connection(), message(), std::move(onAccepted), std::nullopt});

    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("GetConnectionUnixUser"));
    ask << message().service();
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(ask, CallerCheckTimeoutMs),
                                                this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, ticket](QDBusPendingCallWatcher *answer) {
                const QDBusPendingReply<uint> reply = *answer;
                answer->deleteLater();
                decide(ticket, reply.isValid() ? std::optional<uid_t>(reply.value()) : std::nullopt);
            });
}

void CommandChannel::decide(quint64 ticket, std::optional<uid_t> callerUid)
{
    for (Waiting &waiting : m_waiting) {
        if (waiting.ticket == ticket) {
            waiting.accepted = accepts(callerUid, m_ownUid);
            break;
        }
    }
    finishDecided();
}

void CommandChannel::finishDecided()
{
    while (!m_waiting.empty() && m_waiting.front().accepted) {
        Waiting waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!*waiting.accepted) {
            qCDebug(lcCommand).noquote() << QStringLiteral("dropped a call from ")
                                                + logQuoted(waiting.call.service())
                                                + QStringLiteral(": not our user");
            if (waiting.call.isReplyRequired())
                waiting.bus.send(waiting.call.createErrorReply(QDBusError::AccessDenied,
                                                               QStringLiteral("not our user")));
            continue;
        }
        if (waiting.call.isReplyRequired())
            waiting.bus.send(waiting.call.createReply());
        waiting.onAccepted();
    }
}

void CommandChannel::command(const QMap<QString, QString> &message)
{
    if (isOversized(message)) {
        qCDebug(lcCommand).noquote() << "refused an oversized message";
        if (calledFromDBus())
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("message too large"));
        return;
    }
    checkCaller([this, message] { receive(message, m_jobs, QDateTime::currentDateTimeUtc()); });
}

void CommandChannel::openSettings()
{
    checkCaller([this] { emit openSettingsRequested(); });
}

void CommandChannel::toggleDisplay()
{
    checkCaller([this] { emit toggleDisplayRequested(); });
}

bool CommandChannel::isPackPath(const QString &path)
{
    return !path.isEmpty() && path.size() <= MaxPathLength && path.startsWith(u'/')
           && !path.contains(QChar(0));
}

void CommandChannel::importPack(const QString &path)
{
    if (!isPackPath(path)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not an absolute path"));
        return;
    }
    checkCaller([this, path] { emit importPackRequested(path); });
}
