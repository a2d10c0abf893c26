#include "Platform/Linux/SessionAwakeState.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcAwake, "velmarch.awake")

static constexpr int s_timeoutMs = 1000;
static constexpr quint32 s_idleFlag = 8;
static const QString s_appID = QStringLiteral("com.velmarch.Velmarch");

bool displayKeptAwake(const QList<Inhibitor> &inhibitors, quint32 ownPid)
{
    for (const Inhibitor &inhibitor : inhibitors) {
        if (inhibitor.pid == ownPid || inhibitor.mode != QLatin1String("block"))
            continue;
        if (inhibitor.what.split(QLatin1Char(':')).contains(QLatin1String("idle")))
            return true;
    }
    return false;
}

bool displayKeptAwake(const QList<SessionInhibitor> &inhibitors, const QString &ownAppID)
{
    for (const SessionInhibitor &inhibitor : inhibitors) {
        if ((inhibitor.flags & s_idleFlag) && inhibitor.appID != ownAppID)
            return true;
    }
    return false;
}

static QDBusMessage call(const QDBusConnection &bus,
                         const QString &service,
                         const QString &path,
                         const QString &interface,
                         const QString &method,
                         const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, s_timeoutMs);
}

SessionAwakeState::SessionAwakeState(QDBusConnection system, QDBusConnection session)
    : m_system(std::move(system))
    , m_session(std::move(session))
{}

SessionAwakeState::~SessionAwakeState()
{
    releaseDisplayAwake();
}

void SessionAwakeState::holdDisplayAwake(const QString &reason)
{
    releaseDisplayAwake();
    const QVariantMap options{{QStringLiteral("reason"), reason}};
    const QDBusMessage portal = call(m_session,
                                     QStringLiteral("org.freedesktop.portal.Desktop"),
                                     QStringLiteral("/org/freedesktop/portal/desktop"),
                                     QStringLiteral("org.freedesktop.portal.Inhibit"),
                                     QStringLiteral("Inhibit"),
                                     {QString(), s_idleFlag, options});
    if (portal.type() == QDBusMessage::ReplyMessage && !portal.arguments().isEmpty()) {
        m_portalRequest = portal.arguments().constFirst().value<QDBusObjectPath>().path();
        return;
    }
    const QDBusMessage saver = call(m_session,
                                    QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("/org/freedesktop/ScreenSaver"),
                                    QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("Inhibit"),
                                    {s_appID, reason});
    if (saver.type() == QDBusMessage::ReplyMessage && !saver.arguments().isEmpty()) {
        m_saverCookie = saver.arguments().constFirst().toUInt();
        return;
    }
    qCDebug(lcAwake) << "nothing keeps the display awake:" << saver.errorMessage();
}

void SessionAwakeState::releaseDisplayAwake()
{
    if (m_portalRequest) {
        call(m_session,
             QStringLiteral("org.freedesktop.portal.Desktop"),
             *m_portalRequest,
             QStringLiteral("org.freedesktop.portal.Request"),
             QStringLiteral("Close"));
        m_portalRequest.reset();
    }
    if (m_saverCookie) {
        call(m_session,
             QStringLiteral("org.freedesktop.ScreenSaver"),
             QStringLiteral("/org/freedesktop/ScreenSaver"),
             QStringLiteral("org.freedesktop.ScreenSaver"),
             QStringLiteral("UnInhibit"),
             {*m_saverCookie});
        m_saverCookie.reset();
    }
}

QList<Inhibitor> SessionAwakeState::logindInhibitors()
{
    return listLogindInhibitors(m_system);
}

QList<Inhibitor> listLogindInhibitors(const QDBusConnection &system)
{
    const QDBusMessage reply = call(system,
                                    QStringLiteral("org.freedesktop.login1"),
                                    QStringLiteral("/org/freedesktop/login1"),
                                    QStringLiteral("org.freedesktop.login1.Manager"),
                                    QStringLiteral("ListInhibitors"));
    QList<Inhibitor> inhibitors;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || reply.signature() != QLatin1String("a(ssssuu)"))
        return inhibitors;
    const QDBusArgument rows = reply.arguments().constFirst().value<QDBusArgument>();
    rows.beginArray();
    while (!rows.atEnd()) {
        Inhibitor inhibitor;
        rows.beginStructure();
        rows >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid
            >> inhibitor.pid;
        rows.endStructure();
        inhibitors.append(inhibitor);
    }
    rows.endArray();
    return inhibitors;
}

QList<SessionInhibitor> SessionAwakeState::gnomeInhibitors()
{
    QList<SessionInhibitor> inhibitors;
    const QDBusReply<QList<QDBusObjectPath>> paths
        = call(m_session,
               QStringLiteral("org.gnome.SessionManager"),
               QStringLiteral("/org/gnome/SessionManager"),
               QStringLiteral("org.gnome.SessionManager"),
               QStringLiteral("GetInhibitors"));
    if (!paths.isValid())
        return inhibitors;
    for (const QDBusObjectPath &path : paths.value()) {
        const QString interface = QStringLiteral("org.gnome.SessionManager.Inhibitor");
        const QDBusReply<QString> app = call(m_session,
                                             QStringLiteral("org.gnome.SessionManager"),
                                             path.path(),
                                             interface,
                                             QStringLiteral("GetAppId"));
        const QDBusReply<quint32> flags = call(m_session,
                                               QStringLiteral("org.gnome.SessionManager"),
                                               path.path(),
                                               interface,
                                               QStringLiteral("GetFlags"));
        if (app.isValid() && flags.isValid())
            inhibitors.append({app.value(), flags.value()});
    }
    return inhibitors;
}

bool SessionAwakeState::displayKeptAwakeByOthers()
{
    return displayKeptAwake(logindInhibitors(), quint32(::getpid()))
           || displayKeptAwake(gnomeInhibitors(), s_appID);
}

bool SessionAwakeState::screenSaverActive()
{
    const QDBusReply<bool> freedesktop = call(m_session,
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("GetActive"));
    if (freedesktop.isValid())
        return freedesktop.value();
    const QDBusReply<bool> gnome = call(m_session,
                                        QStringLiteral("org.gnome.ScreenSaver"),
                                        QStringLiteral("/org/gnome/ScreenSaver"),
                                        QStringLiteral("org.gnome.ScreenSaver"),
                                        QStringLiteral("GetActive"));
    return gnome.isValid() && gnome.value();
}
