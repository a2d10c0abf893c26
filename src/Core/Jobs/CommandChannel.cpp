#include "Core/Jobs/CommandChannel.h"

#include "Core/Jobs/CommandGate.h"
#include "Core/Jobs/CommandLog.h"
#include "Core/Jobs/JobChange.h"
#include "Core/Jobs/JobStore.h"
#include "Core/LogText.h"
#include "Core/PromisedWork.h"
#include "Shared/Wire.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDateTime>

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
    , m_gate(new CommandGate(m_bus, ownUid))
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    m_gateThread.setObjectName(QStringLiteral("command gate"));
    m_gate->moveToThread(&m_gateThread);
    connect(&m_gateThread, &QThread::finished, m_gate, &QObject::deleteLater);
    // Promised as the gate accepts, on its thread and before its answer goes
    // out, so a quit that comes right after the answer still applies the call.
    // Connected first: each is promised before it is queued to be applied.
    connect(
        m_gate,
        &CommandGate::commandAccepted,
        m_gate,
        [this] { promise(QStringLiteral("a job message")); },
        Qt::DirectConnection);
    connect(
        m_gate,
        &CommandGate::openSettingsAccepted,
        m_gate,
        [this] { promise(QStringLiteral("opening the settings")); },
        Qt::DirectConnection);
    connect(
        m_gate,
        &CommandGate::importPackAccepted,
        m_gate,
        [this](const QString &path) { promise(QStringLiteral("the import of ") + path); },
        Qt::DirectConnection);
    connect(
        m_gate,
        &CommandGate::toggleDisplayAccepted,
        m_gate,
        [this] { promise(QStringLiteral("showing or hiding the display")); },
        Qt::DirectConnection);
    // Queued: the gate emits on its own thread.
    connect(m_gate,
            &CommandGate::commandAccepted,
            this,
            [this](const QMap<QString, QString> &message) {
                receive(message, m_jobs, QDateTime::currentDateTimeUtc());
                kept();
            });
    connect(m_gate, &CommandGate::openSettingsAccepted, this, [this] {
        emit openSettingsRequested();
        kept();
    });
    connect(m_gate, &CommandGate::importPackAccepted, this, [this](const QString &path) {
        emit importPackRequested(path);
        kept();
    });
    connect(m_gate, &CommandGate::toggleDisplayAccepted, this, [this] {
        qCDebug(lcCommand).noquote() << "toggle display";
        emit toggleDisplayRequested();
        kept();
    });
    // The calls accepted until the quit are applied; later ones find no one there.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CommandChannel::stop);
}

CommandChannel::~CommandChannel()
{
    const bool ran = m_gateThread.isRunning() || m_gateThread.isFinished();
    leaveBus();
    // A gate whose thread ran went with it.
    if (!ran)
        delete m_gate;
    // Accepted but never applied: no event loop ran to apply them.
    for (const quint64 ticket : std::exchange(m_promised, {}))
        PromisedWork::end(ticket);
}

void CommandChannel::stop()
{
    leaveBus();
    // What the gate accepted before it stopped is applied now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CommandChannel::leaveBus()
{
    if (std::exchange(m_registered, false))
        m_bus.unregisterObject(wireText(Wire::objectPath));
    if (!m_gateThread.isRunning())
        return;
    m_gateThread.quit();
    m_gateThread.wait();
}

void CommandChannel::promise(const QString &what)
{
    const quint64 ticket = PromisedWork::begin(what);
    const std::lock_guard guard(m_promisedLock);
    m_promised.push_back(ticket);
}

void CommandChannel::kept()
{
    quint64 ticket = 0;
    {
        const std::lock_guard guard(m_promisedLock);
        if (m_promised.empty())
            return;
        ticket = m_promised.front();
        m_promised.pop_front();
    }
    PromisedWork::end(ticket);
}

bool CommandChannel::start()
{
    if (!m_bus.isConnected())
        return false;
    // Callers are watched from before the object can be called.
    m_gate->watchCallers();
    m_gateThread.start();
    m_registered = m_bus.registerObject(wireText(Wire::objectPath),
                                        wireText(Wire::interface),
                                        m_gate,
                                        QDBusConnection::ExportAllSlots);
    return m_registered;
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

bool CommandChannel::accepts(std::optional<uid_t> callerUid, uid_t ownUid, BusSocket::Reach reach)
{
    // A caller that left can no longer be named: it was ours when no one
    // else can reach the bus, and may have been anyone otherwise.
    if (!callerUid)
        return reach == BusSocket::Reach::OurUserOnly;
    return *callerUid == ownUid;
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

bool CommandChannel::isPackPath(const QString &path)
{
    return !path.isEmpty() && path.size() <= MaxPathLength && path.startsWith(u'/')
           && !path.contains(QChar(0));
}
