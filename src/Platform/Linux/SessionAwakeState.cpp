/*
 * Keeps the display awake for us and finds out over D-Bus whether others do the same. A hold goes
 * to the portal first and to the screen saver if that fails; the answers arrive later and leave a
 * request path or a cookie, which the release hands back. m_hold numbers the holds so that a late
 * answer can be recognised. Queries about others block for up to a second per call, so the names
 * watched on the session bus are used to skip services that cannot answer.
 */
#include "Platform/Linux/SessionAwakeState.h"

#include "Platform/Linux/DBusValue.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QObject>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcAwake, "velmarch.awake")

static constexpr int s_timeoutMs = 1000;
// Tested as a bit: flags 12 (8 + 4) count as idle, flags 4 do not. The same value is sent to the
// portal for our own hold.
static constexpr quint32 s_idleFlag = 8;
static const QString s_appID = QStringLiteral("com.velmarch.Velmarch");
static const QString s_portal = QStringLiteral("org.freedesktop.portal.Desktop");
static const QString s_saver = QStringLiteral("org.freedesktop.ScreenSaver");
static const QString s_gnomeSaver = QStringLiteral("org.gnome.ScreenSaver");
static const QString s_gnomeSession = QStringLiteral("org.gnome.SessionManager");
static const QString s_kdePower = QStringLiteral("org.freedesktop.PowerManagement");
// Only these names are kept from the bus's lists. A service asked through sessionCall() must be
// among them, or it is refused as soon as both lists are known.
static const QStringList s_sessionServices{s_portal,
                                           s_saver,
                                           s_gnomeSaver,
                                           s_gnomeSession,
                                           s_kdePower};

// The what field is split at the colons and compared word by word, so "idle:sleep" in "block" mode
// counts while "sleep" alone does not. A "delay" inhibitor never counts, whatever it names.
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

// logind's rows are passed on unfiltered, with their own what, mode and pid, so whoever weighs the
// list must look at those fields. GNOME's and KDE's rows are filtered here and given the same
// shape: "idle", "block" and pid 0.
QList<IdleHold> othersIdleHolds(const QList<Inhibitor> &logind,
                                const QList<SessionInhibitor> &gnome,
                                const QList<PowerInhibition> &kde,
                                const QString &ownAppID,
                                const std::optional<QString> &ownReason)
{
    // The reason is compared too, which catches our hold when it is listed under another
    // application name. While we hold nothing, ownReason is unset and only the application ID
    // decides.
    const auto ours = [&](const QString &app, const QString &reason) {
        return app == ownAppID || (ownReason && reason == *ownReason);
    };
    QList<IdleHold> holds;
    for (const Inhibitor &i : logind)
        holds.append({i.what, i.who, i.why, i.mode, qint64(i.pid)});
    for (const SessionInhibitor &i : gnome) {
        if ((i.flags & s_idleFlag) && !ours(i.appID, i.reason))
            holds.append({QStringLiteral("idle"), i.appID, i.reason, QStringLiteral("block"), 0});
    }
    for (const PowerInhibition &i : kde) {
        if (!ours(i.app, i.reason))
            holds.append({QStringLiteral("idle"), i.app, i.reason, QStringLiteral("block"), 0});
    }
    return holds;
}

// Blocks until the answer or the timeout. A failure comes back as an error message rather than a
// reply, so callers check the type or the validity before they read values.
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
    , m_context(std::make_unique<QObject>())
{
    // Without a session bus the name lists stay unset, so mayAnswer() keeps returning true and
    // holdDisplayAwake() gives up at its own connection check.
    if (m_session.isConnected())
        watchNames();
}

SessionAwakeState::~SessionAwakeState()
{
    releaseDisplayAwake();
}

// Fills m_running and m_startable without blocking: one watcher follows the owners of the
// services, and two calls fetch the names that run now and those the bus can start.
void SessionAwakeState::watchNames()
{
    // Watching first: a service that comes or goes after the lists were
    // made is still seen.
    auto *watcher = new QDBusServiceWatcher(m_context.get());
    watcher->setConnection(m_session);
    watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    watcher->setWatchedServices(s_sessionServices);
    QObject::connect(watcher,
                     &QDBusServiceWatcher::serviceOwnerChanged,
                     m_context.get(),
                     [this](const QString &name, const QString &, const QString &owner) {
                         // An empty new owner means that the name has left the bus; otherwise it
                         // has appeared or changed hands, and inserting it twice does no harm.
                         if (owner.isEmpty())
                             m_running.remove(name);
                         else
                             m_running.insert(name);
                     });
    // The target is a member, so the reference still holds when the answer comes after this
    // function has returned. Its address also tells which of the two lists was asked for.
    auto ask = [this](const QString &method, std::optional<QSet<QString>> &into) {
        const QDBusMessage list
            = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                             QStringLiteral("/org/freedesktop/DBus"),
                                             QStringLiteral("org.freedesktop.DBus"),
                                             method);
        auto *pending = new QDBusPendingCallWatcher(m_session.asyncCall(list, s_timeoutMs),
                                                    m_context.get());
        QObject::connect(pending,
                         &QDBusPendingCallWatcher::finished,
                         m_context.get(),
                         [this, pending, &into, running = &into == &m_listed] {
                             pending->deleteLater();
                             const QDBusPendingReply<QStringList> reply = *pending;
                             // Unreadable lists leave every service to be asked.
                             if (reply.isError())
                                 return;
                             QSet<QString> names;
                             for (const QString &name : reply.value()) {
                                 if (s_sessionServices.contains(name))
                                     names.insert(name);
                             }
                             // United rather than assigned, so that a service the watcher saw
                             // appear while the call was under way is kept.
                             if (running)
                                 m_running.unite(names);
                             // For m_listed only the fact that it is set matters later: its names
                             // are a snapshot, while m_running follows the changes.
                             into = names;
                         });
    };
    ask(QStringLiteral("ListNames"), m_listed);
    ask(QStringLiteral("ListActivatableNames"), m_startable);
}

bool SessionAwakeState::mayAnswer(const QString &service) const
{
    // Both lists are needed before a service can be ruled out. If either call failed, its list
    // stays unset and every service goes on being asked.
    if (!m_listed || !m_startable)
        return true;
    return m_running.contains(service) || m_startable->contains(service);
}

// A refused service gets an error reply made here, with no bus traffic. Callers handle it just
// like a failure from the bus and need no second check.
QDBusMessage SessionAwakeState::sessionCall(const QString &service,
                                            const QString &path,
                                            const QString &interface,
                                            const QString &method,
                                            const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    if (!mayAnswer(service))
        return message.createErrorReply(QDBusError::ServiceUnknown,
                                        QStringLiteral("%1 is not on the session bus").arg(service));
    message.setArguments(arguments);
    return m_session.call(message, QDBus::Block, s_timeoutMs);
}

void SessionAwakeState::holdDisplayAwake(const QString &reason)
{
    // Must come first: it ends the previous hold, clears m_holdReason and raises m_hold, so the
    // reason and the number taken below belong to the new hold.
    releaseDisplayAwake();
    m_holdReason = reason;
    // If the release has just made the counter 1, this hold is number 1. Another release makes it
    // 2, and an answer still carrying 1 is then known to be late.
    const int hold = m_hold;
    if (!m_session.isConnected())
        return;
    if (!mayAnswer(s_portal)) {
        holdWithScreenSaver(reason, hold);
        return;
    }
    QDBusMessage portal
        = QDBusMessage::createMethodCall(s_portal,
                                         QStringLiteral("/org/freedesktop/portal/desktop"),
                                         QStringLiteral("org.freedesktop.portal.Inhibit"),
                                         QStringLiteral("Inhibit"));
    // The flag has to stay a quint32, since Qt derives the D-Bus argument type from the C++ type
    // and the portal expects an unsigned value.
    portal.setArguments({QString(), s_idleFlag, QVariantMap{{QStringLiteral("reason"), reason}}});
    // The display opens meanwhile; the answer is kept when it comes.
    auto *pending = new QDBusPendingCallWatcher(m_session.asyncCall(portal, s_timeoutMs),
                                                m_context.get());
    QObject::connect(pending,
                     &QDBusPendingCallWatcher::finished,
                     m_context.get(),
                     [this, pending, hold, reason] {
                         pending->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *pending;
                         if (reply.isError()) {
                             // A timeout counts as an error here too. The screen saver is tried
                             // only if this hold is still the current one.
                             if (hold == m_hold)
                                 holdWithScreenSaver(reason, hold);
                             return;
                         }
                         // Stored before the check below, because releaseDisplayAwake() can close
                         // only the request it finds in this member.
                         m_portalRequest = reply.value().path();
                         // Released before the answer came.
                         if (hold != m_hold)
                             releaseDisplayAwake();
                     });
}

void SessionAwakeState::holdWithScreenSaver(const QString &reason, int hold)
{
    // The last resort: with no screen saver either, the hold is given up with a debug message and
    // the caller is not told.
    if (!mayAnswer(s_saver)) {
        qCDebug(lcAwake) << "nothing keeps the display awake: no portal or screen saver";
        return;
    }
    QDBusMessage saver = QDBusMessage::createMethodCall(s_saver,
                                                        QStringLiteral(
                                                            "/org/freedesktop/ScreenSaver"),
                                                        s_saver,
                                                        QStringLiteral("Inhibit"));
    saver.setArguments({s_appID, reason});
    auto *pending = new QDBusPendingCallWatcher(m_session.asyncCall(saver, s_timeoutMs),
                                                m_context.get());
    QObject::connect(pending,
                     &QDBusPendingCallWatcher::finished,
                     m_context.get(),
                     [this, pending, hold] {
                         pending->deleteLater();
                         const QDBusPendingReply<quint32> reply = *pending;
                         if (reply.isError()) {
                             qCDebug(lcAwake)
                                 << "nothing keeps the display awake:" << reply.error().message();
                             return;
                         }
                         // The cookie is the only handle for ending this hold, so it is stored
                         // even when the hold is already outdated; the release then finds it.
                         m_saverCookie = reply.value();
                         if (hold != m_hold)
                             releaseDisplayAwake();
                     });
}

void SessionAwakeState::releaseDisplayAwake()
{
    // Raised even when nothing is held, so that an answer still under way no longer matches its
    // number.
    ++m_hold;
    m_holdReason.reset();
    // Either handle may be set, so each is checked by itself. They are forgotten whatever the
    // service replies, and a second release sends nothing. Both calls block.
    if (m_portalRequest) {
        sessionCall(s_portal,
                    *m_portalRequest,
                    QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Close"));
        m_portalRequest.reset();
    }
    if (m_saverCookie) {
        sessionCall(s_saver,
                    QStringLiteral("/org/freedesktop/ScreenSaver"),
                    s_saver,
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
    // An error, a reply without arguments or an unexpected type gives an empty list, which callers
    // cannot tell from having no inhibitors.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !DBusValue::has(reply, "a(ssssuu)", "logind", "its inhibitors"))
        return inhibitors;
    const QDBusArgument rows = reply.arguments().constFirst().value<QDBusArgument>();
    rows.beginArray();
    while (!rows.atEnd()) {
        Inhibitor inhibitor;
        rows.beginStructure();
        // The order must follow the signature a(ssssuu): four strings, then uid and pid as
        // unsigned numbers.
        rows >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> inhibitor.uid
            >> inhibitor.pid;
        rows.endStructure();
        inhibitors.append(inhibitor);
    }
    rows.endArray();
    return inhibitors;
}

// Makes one call for the object paths, then two per inhibitor and a third for idle ones. Three
// inhibitors with one idle among them take 1 + 6 + 1 = 8 blocking calls.
QList<SessionInhibitor> SessionAwakeState::gnomeInhibitors()
{
    QList<SessionInhibitor> inhibitors;
    const QDBusReply<QList<QDBusObjectPath>> paths
        = sessionCall(s_gnomeSession,
                      QStringLiteral("/org/gnome/SessionManager"),
                      QStringLiteral("org.gnome.SessionManager"),
                      QStringLiteral("GetInhibitors"));
    if (!paths.isValid())
        return inhibitors;
    for (const QDBusObjectPath &path : paths.value()) {
        const QString interface = QStringLiteral("org.gnome.SessionManager.Inhibitor");
        // Called directly, without mayAnswer(), as the session manager has just answered with
        // these paths.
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
        // An inhibitor may end between the listing and these calls; it is then skipped and the
        // others are still read.
        if (!app.isValid() || !flags.isValid())
            continue;
        // Only idle holds need their reason.
        const QDBusReply<QString> reason = (flags.value() & s_idleFlag)
                                               ? call(m_session,
                                                      QStringLiteral("org.gnome.SessionManager"),
                                                      path.path(),
                                                      interface,
                                                      QStringLiteral("GetReason"))
                                               : QDBusMessage();
        // The default QDBusMessage converts to an invalid reply, so holds that are not idle get an
        // empty reason, as do idle ones whose reason cannot be read.
        inhibitors.append(
            {app.value(), flags.value(), reason.isValid() ? reason.value() : QString()});
    }
    return inhibitors;
}

QList<PowerInhibition> SessionAwakeState::kdeInhibitions()
{
    QList<PowerInhibition> inhibitions;
    const QDBusMessage reply
        = sessionCall(s_kdePower,
                      QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                      QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                      QStringLiteral("ListInhibitions"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !DBusValue::has(reply, "a(ss)", "KDE's power management", "its inhibitions"))
        return inhibitions;
    const QDBusArgument rows = reply.arguments().constFirst().value<QDBusArgument>();
    rows.beginArray();
    while (!rows.atEnd()) {
        PowerInhibition inhibition;
        rows.beginStructure();
        // Two strings per row, in the order of a(ss): the application, then the reason.
        rows >> inhibition.app >> inhibition.reason;
        rows.endStructure();
        inhibitions.append(inhibition);
    }
    rows.endArray();
    return inhibitions;
}

// A source that cannot be read adds nothing, so the list may be partial. m_holdReason is set from
// holdDisplayAwake() until the release, which keeps our own hold out of the GNOME and KDE rows.
QList<IdleHold> SessionAwakeState::idleHolds()
{
    return othersIdleHolds(logindInhibitors(),
                           gnomeInhibitors(),
                           kdeInhibitions(),
                           s_appID,
                           m_holdReason);
}

bool SessionAwakeState::displayKeptAwakeByOthers()
{
    // GNOME is asked only when logind shows no blocking idle hold. logind's rows are told from
    // ours by pid, GNOME's by application ID, as they carry no pid.
    return displayKeptAwake(logindInhibitors(), quint32(::getpid()))
           || displayKeptAwake(gnomeInhibitors(), s_appID);
}

bool SessionAwakeState::screenSaverActive()
{
    const QDBusReply<bool> freedesktop = sessionCall(s_saver,
                                                     QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                     s_saver,
                                                     QStringLiteral("GetActive"));
    // Any valid answer is final, including false; GNOME's own interface is asked only when this
    // call fails. If both fail, the screen saver counts as inactive.
    if (freedesktop.isValid())
        return freedesktop.value();
    const QDBusReply<bool> gnome = sessionCall(s_gnomeSaver,
                                               QStringLiteral("/org/gnome/ScreenSaver"),
                                               QStringLiteral("org.gnome.ScreenSaver"),
                                               QStringLiteral("GetActive"));
    return gnome.isValid() && gnome.value();
}
