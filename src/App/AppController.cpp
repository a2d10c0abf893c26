#include "App/AppController.h"

#include "Core/CommandChannel.h"
#include "Shared/Wire.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApp, "velmarch.app", QtInfoMsg)

namespace {

constexpr int HandOverTimeoutMs = 5000;

QString wireText(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

AppController::AppController(QObject *parent)
    : QObject(parent)
{}

AppController::Launch AppController::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_channel = new CommandChannel(m_jobs, bus, this);
    connect(m_channel, &CommandChannel::openSettingsRequested, this, &AppController::openSettings);

    if (!bus.isConnected()) {
        qCWarning(lcApp).noquote()
            << "No session bus: agents and the velmarch tool cannot report jobs, "
               "and a second launch will not find this one.";
        return Launch::Running;
    }
    if (!m_channel->start())
        qCWarning(lcApp).noquote()
            << "Could not listen for job messages:" << bus.lastError().message();

    const QString name = wireText(Wire::busName);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claim
        = bus.interface()->registerService(name,
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!claim.isValid()) {
        qCWarning(lcApp).noquote()
            << "Could not own the bus name" << name << ":" << claim.error().message();
        return Launch::Running;
    }
    if (claim.value() == QDBusConnectionInterface::ServiceRegistered)
        return Launch::Running;

    const QDBusMessage call = QDBusMessage::createMethodCall(name,
                                                             wireText(Wire::objectPath),
                                                             wireText(Wire::interface),
                                                             QStringLiteral("openSettings"));
    const QDBusMessage answer = bus.call(call, QDBus::Block, HandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(lcApp).noquote()
            << "Velmarch is already running but did not answer:" << answer.errorMessage();
    return Launch::HandedOver;
}

void AppController::openSettings()
{
    // FIXME: open the settings window once it exists.
    qCDebug(lcApp).noquote() << "open settings";
}
