#include "Core/Jobs/CommandChannel.h"

#include "Core/Jobs/JobChange.h"
#include "Core/Jobs/JobStore.h"
#include "Shared/Wire.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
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
        qCDebug(lcCommand).noquote() << QStringLiteral("remove ") + change->id;
        jobs.remove(change->id);
        break;
    case JobChange::Kind::Update:
        qCDebug(lcCommand).noquote() << QStringLiteral("update ") + change->job.id
                                            + QLatin1Char(' ') + rawValue(change->job.state);
        jobs.update(change->job);
        break;
    }
}

bool CommandChannel::accepts(const Caller &caller, uid_t ownUid)
{
    // The tool sends without waiting and exits, so it has often left the bus
    // before we can ask about it. The session bus admits only its owner's
    // connections, so such a caller was ours; a caller still present must
    // prove it.
    if (caller.hasLeft)
        return true;
    return caller.uid == ownUid;
}

bool CommandChannel::isCallerOurUser()
{
    if (!calledFromDBus())
        return false;
    const QString sender = message().service();
    Caller caller;
    if (QDBusConnectionInterface *bus = connection().interface()) {
        const QDBusReply<uint> reply = bus->serviceUid(sender);
        if (reply.isValid())
            caller.uid = reply.value();
        else
            caller.hasLeft = reply.error().name()
                             == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
    }
    if (accepts(caller, m_ownUid))
        return true;
    qCDebug(lcCommand).noquote() << QStringLiteral("dropped a call from ") + sender
                                        + QStringLiteral(": not our user");
    return false;
}

void CommandChannel::command(const QMap<QString, QString> &message)
{
    if (isCallerOurUser())
        receive(message, m_jobs, QDateTime::currentDateTimeUtc());
}

void CommandChannel::openSettings()
{
    if (isCallerOurUser())
        emit openSettingsRequested();
}
