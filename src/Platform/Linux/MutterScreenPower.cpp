/*
 * Keeps a cached answer to whether Mutter has put the screens into power saving. The constructor
 * watches the service's owner and its property changes, then fetch() reads the current mode; later
 * signals update m_asleep or cause another read. isAsleep() only returns the cached value, so it
 * never waits for the bus.
 */
#include "Platform/Linux/MutterScreenPower.h"

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreenPower, "velmarch.screenpower")

static const QString s_powerSaveMode = QStringLiteral("PowerSaveMode");

MutterScreenPower::MutterScreenPower(QDBusConnection session, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_watcher(new QDBusServiceWatcher(DBusNames::mutterDisplayConfig,
                                        m_session,
                                        QDBusServiceWatcher::WatchForOwnerChange,
                                        this))
{
    connect(m_watcher,
            &QDBusServiceWatcher::serviceOwnerChanged,
            this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // A new or lost owner makes answers from the old one worthless: the raised number
                // drops those still pending, and the screens count as awake until a new owner has
                // answered.
                ++m_generation;
                m_asleep = false;
                if (!newOwner.isEmpty())
                    fetch();
            });
    // Connected before the first read: a change announced meanwhile is older than the answer.
    m_session.connect(DBusNames::mutterDisplayConfig,
                      DBusNames::mutterDisplayConfigPath,
                      DBusNames::properties,
                      QStringLiteral("PropertiesChanged"),
                      this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    fetch();
}

bool MutterScreenPower::isAsleep(const QString &)
{
    // The argument is ignored: Mutter's mode is one value for all screens.
    return m_asleep;
}

bool MutterScreenPower::asleep(const QVariant &powerSaveMode)
{
    const std::optional<int> mode = DBusValue::read<int>(powerSaveMode, "Mutter", "PowerSaveMode");
    // A value that can't be read counts as 0 and so as awake, like any number outside 1 to 3.
    switch (mode.value_or(0)) {
    case 1: // standby
    case 2: // suspend
    case 3: // off
        return true;
    default:
        return false;
    }
}

bool MutterScreenPower::isPreferred(bool waylandSession, bool hasDpms, bool displayConfigOnBus)
{
    // Wayland always chooses Mutter. On X11 it is the fallback: without DPMS but with the display
    // config on the bus the result is true, with DPMS it is false.
    return waylandSession || (!hasDpms && displayConfigOnBus);
}

void MutterScreenPower::fetch()
{
    if (!m_session.isConnected())
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(DBusNames::mutterDisplayConfig,
                                                      DBusNames::mutterDisplayConfigPath,
                                                      DBusNames::properties,
                                                      QStringLiteral("Get"));
    get << DBusNames::mutterDisplayConfig << s_powerSaveMode;
    // Reading the mode must not start the service where it isn't running.
    get.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(get), this);
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, watcher, generation = m_generation] {
                watcher->deleteLater();
                // Compared with the number captured at the call, so an answer from before an owner
                // change can't overwrite newer state.
                if (generation != m_generation)
                    return;
                const QDBusPendingReply<QDBusVariant> reply = *watcher;
                if (reply.isError()) {
                    qCDebug(lcScreenPower) << "Mutter gave no power-save mode:" << reply.error();
                    // After a failed read the screens count as awake, instead of keeping a value
                    // that may be out of date.
                    m_asleep = false;
                    return;
                }
                m_asleep = asleep(reply.value().variant());
            });
}

void MutterScreenPower::propertiesChanged(const QString &interface,
                                          const QVariantMap &changed,
                                          const QStringList &invalidated)
{
    if (interface != DBusNames::mutterDisplayConfig)
        return;
    // A value in the signal is used directly; a name that is only invalidated has no value and
    // needs a new read.
    if (changed.contains(s_powerSaveMode))
        m_asleep = asleep(changed.value(s_powerSaveMode));
    else if (invalidated.contains(s_powerSaveMode))
        fetch();
}
