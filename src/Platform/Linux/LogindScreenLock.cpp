/*
 * Locks the session and follows its state from two sources, logind's LockedHint and the screen
 * saver's ActiveChanged signal. lockNow() asks logind first and turns to the screen saver if no
 * lock is seen before the timer runs out. Success is read from those two sources, not from the
 * reply to the Lock call. Both feed setState(), which ends the attempt once locked and emits a
 * signal only when the combined state changes.
 */
#include "Platform/Linux/LogindScreenLock.h"

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcLock, "velmarch.lock")

static const QString s_login1 = QStringLiteral("org.freedesktop.login1");
static const QString s_manager = QStringLiteral("org.freedesktop.login1.Manager");
static const QString s_sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
static const QString s_saverService = QStringLiteral("org.freedesktop.ScreenSaver");
static const QString s_saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

LogindScreenLock::LogindScreenLock(QDBusConnection system,
                                   QDBusConnection session,
                                   std::chrono::milliseconds confirmWithin,
                                   QObject *parent)
    : ScreenLock(parent)
    , m_system(std::move(system))
    , m_session(std::move(session))
    , m_confirm(new QTimer(this))
{
    m_confirm->setSingleShot(true);
    m_confirm->setInterval(confirmWithin);
    connect(m_confirm, &QTimer::timeout, this, &LogindScreenLock::confirmTimedOut);

    findSession();
    m_session.connect(s_saverService,
                      s_saverPath,
                      s_saverService,
                      QStringLiteral("ActiveChanged"),
                      this,
                      SLOT(screenSaverActiveChanged(bool)));
}

void LogindScreenLock::findSession()
{
    QDBusInterface manager(s_login1, QStringLiteral("/org/freedesktop/login1"), s_manager, m_system);
    // The constructor waits for the calls in this method, so each is cut to 2 seconds from the
    // bus's far longer default.
    manager.setTimeout(2000);
    QDBusReply<QDBusObjectPath> path = manager.call(QStringLiteral("GetSessionByPID"),
                                                    quint32(::getpid()));
    // A process can run outside the session's own process group, for instance when the systemd
    // user manager started it, and then has no session by its PID. The environment variable may
    // still name one.
    if (!path.isValid() && qEnvironmentVariableIsSet("XDG_SESSION_ID"))
        path = manager.call(QStringLiteral("GetSession"), qEnvironmentVariable("XDG_SESSION_ID"));
    // The path stays empty, which later sends lockNow() straight to the screen saver.
    if (!path.isValid()) {
        qCDebug(lcLock) << "no login session:" << path.error().message();
        return;
    }
    m_sessionPath = path.value().path();
    // Subscribed before the hint is read below: in the other order, a change between the two would
    // be lost.
    m_system.connect(s_login1,
                     m_sessionPath,
                     DBusNames::properties,
                     QStringLiteral("PropertiesChanged"),
                     this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap)));

    QDBusInterface properties(s_login1, m_sessionPath, DBusNames::properties, m_system);
    properties.setTimeout(2000);
    const QDBusReply<QDBusVariant> hint = properties.call(QStringLiteral("Get"),
                                                          s_sessionInterface,
                                                          QStringLiteral("LockedHint"));
    // Stored directly and not through setState(), so a session that is already locked at start
    // emits nothing. An unreadable hint counts as unlocked.
    if (hint.isValid())
        m_lockedHint = DBusValue::read<bool>(hint.value().variant(), "logind", "LockedHint")
                           .value_or(false);
}

void LogindScreenLock::lockNow()
{
    // A second request during an attempt starts nothing new; the signal that ends the running
    // attempt serves both.
    if (m_attempt != Attempt::None)
        return;
    if (isLocked()) {
        // Emitted here because setState() would stay silent about a state that does not change,
        // and the caller would wait for an answer.
        emit didLock();
        return;
    }
    if (m_sessionPath.isEmpty()) {
        tryScreenSaver();
        return;
    }
    m_attempt = Attempt::Logind;
    m_confirm->start();
    const QDBusMessage lock = QDBusMessage::createMethodCall(s_login1,
                                                             m_sessionPath,
                                                             s_sessionInterface,
                                                             QStringLiteral("Lock"));
    // The reply is not examined. If logind refuses or is absent, no lock is seen and the timer
    // moves on to the screen saver.
    m_system.asyncCall(lock);
}

void LogindScreenLock::tryScreenSaver()
{
    m_attempt = Attempt::ScreenSaver;
    // The timer starts afresh for this stage, so both stages together can take twice the interval:
    // with 3 seconds, lockUnavailable comes after about 6.
    m_confirm->start();
    const QDBusMessage lock = QDBusMessage::createMethodCall(s_saverService,
                                                             s_saverPath,
                                                             s_saverService,
                                                             QStringLiteral("Lock"));
    m_session.asyncCall(lock);
}

void LogindScreenLock::confirmTimedOut()
{
    if (m_attempt == Attempt::Logind) {
        qCDebug(lcLock) << "logind did not confirm the lock; asking the screen saver";
        tryScreenSaver();
        return;
    }
    // Cleared before the signal, so that a listener can call lockNow() again from its slot.
    m_attempt = Attempt::None;
    qCDebug(lcLock) << "nothing confirmed the lock";
    emit lockUnavailable();
}

void LogindScreenLock::sessionPropertiesChanged(const QString &interface, const QVariantMap &changed)
{
    // The signal is shared by the interfaces of the session object; only changes to the session
    // interface matter here.
    if (interface != s_sessionInterface)
        return;
    if (const std::optional<bool> hint = DBusValue::read<bool>(changed.value(
                                                                   QStringLiteral("LockedHint")),
                                                               "logind",
                                                               "LockedHint"))
        setState(*hint, m_saverActive);
}

void LogindScreenLock::screenSaverActiveChanged(bool active)
{
    // Each source passes on the other's last value, so news from one does not wipe out what the
    // other reported.
    setState(m_lockedHint, active);
}

void LogindScreenLock::setState(bool lockedHint, bool saverActive)
{
    // Must be taken before the members change, or there would be nothing to compare with.
    const bool was = isLocked();
    m_lockedHint = lockedHint;
    m_saverActive = saverActive;
    const bool now = isLocked();
    // A lock from elsewhere, such as the user's own shortcut, ends a running attempt too. The
    // timer stops before the signals go out, so it cannot start the fallback on a locked session.
    if (now) {
        m_confirm->stop();
        m_attempt = Attempt::None;
    }
    // A source that repeats itself leaves both answers equal, so listeners hear of one lock once.
    if (now == was)
        return;
    if (now)
        emit didLock();
    else
        emit didUnlock();
}
