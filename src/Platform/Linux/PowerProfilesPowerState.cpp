/*
 * Tracks whether the power-saver profile is active and announces power source changes while
 * watching is on. setWatching(true) subscribes to both daemon names and to UPower, then reads the
 * current profile. After that, profile signals and changes of the daemon's bus owner update
 * m_lowPower through setLowPower(), while UPower's signals lead only to powerSourceChanged().
 */
#include "Platform/Linux/PowerProfilesPowerState.h"

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {

struct ProfilesService
{
    QString service;
    QString path;
    QString interface;
};

// The daemon's newer name first; Debian 12 ships the older one.
const ProfilesService s_services[] = {
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
     QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"),
     QStringLiteral("/net/hadess/PowerProfiles"),
     QStringLiteral("net.hadess.PowerProfiles")},
};

} // namespace

PowerProfilesPowerState::PowerProfilesPowerState(QDBusConnection system, QObject *parent)
    : PowerState(parent)
    , m_system(std::move(system))
{}

PowerProfilesPowerState::~PowerProfilesPowerState()
{
    setWatching(false);
}

bool PowerProfilesPowerState::isPowerSaver(const QVariant &activeProfile)
{
    // An optional without a value equals no string, so a profile that cannot be read counts as not
    // saving power, just like "balanced".
    return DBusValue::read<QString>(activeProfile, "the power profiles daemon", "ActiveProfile")
           == QLatin1String("power-saver");
}

void PowerProfilesPowerState::setWatching(bool watching)
{
    // Keeps repeated calls from subscribing twice or replacing m_watcher while it is in use.
    if (m_watching == watching)
        return;
    m_watching = watching;
    if (watching) {
        QStringList names;
        for (const ProfilesService &s : s_services) {
            names.append(s.service);
            m_system.connect(s.service,
                             s.path,
                             DBusNames::properties,
                             QStringLiteral("PropertiesChanged"),
                             this,
                             SLOT(profilesChanged(QString, QVariantMap, QStringList)));
        }
        // The empty path matches every UPower object, so changes of single devices are heard as
        // well as those of the daemon.
        m_system.connect(DBusNames::upower,
                         QString(),
                         DBusNames::properties,
                         QStringLiteral("PropertiesChanged"),
                         this,
                         SLOT(upowerChanged(QString, QVariantMap, QStringList)));
        m_watcher = new QDBusServiceWatcher(this);
        m_watcher->setConnection(m_system);
        m_watcher->setWatchedServices(names);
        // Runs when a daemon appears, leaves or is replaced, so a profile from one that is gone
        // does not linger.
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
            readProfile();
        });
        // Read after subscribing, so a change in between is still signalled.
        readProfile();
        return;
    }
    // Each disconnect must name the same service, path, interface, signal and slot as its connect.
    // m_lowPower is not reset, so it keeps its last value until watching starts again.
    for (const ProfilesService &s : s_services) {
        m_system.disconnect(s.service,
                            s.path,
                            DBusNames::properties,
                            QStringLiteral("PropertiesChanged"),
                            this,
                            SLOT(profilesChanged(QString, QVariantMap, QStringList)));
    }
    m_system.disconnect(DBusNames::upower,
                        QString(),
                        DBusNames::properties,
                        QStringLiteral("PropertiesChanged"),
                        this,
                        SLOT(upowerChanged(QString, QVariantMap, QStringList)));
    delete m_watcher;
    m_watcher = nullptr;
}

void PowerProfilesPowerState::readProfile()
{
    // The first valid reply wins. Each call blocks for up to one second, so if neither name
    // answers in time the caller waits about two seconds and low power is then taken as off.
    for (const ProfilesService &s : s_services) {
        QDBusMessage get = QDBusMessage::createMethodCall(s.service,
                                                          s.path,
                                                          DBusNames::properties,
                                                          QStringLiteral("Get"));
        get << s.interface << QStringLiteral("ActiveProfile");
        const QDBusReply<QDBusVariant> reply = m_system.call(get, QDBus::Block, 1000);
        if (reply.isValid()) {
            setLowPower(isPowerSaver(reply.value().variant()));
            return;
        }
    }
    setLowPower(false);
}

void PowerProfilesPowerState::profilesChanged(const QString &,
                                              const QVariantMap &changed,
                                              const QStringList &invalidated)
{
    const QString key = QStringLiteral("ActiveProfile");
    // A value sent with the signal is used directly; one merely marked as invalidated has to be
    // asked for. Changes of other properties do nothing.
    if (changed.contains(key))
        setLowPower(isPowerSaver(changed.value(key)));
    else if (invalidated.contains(key))
        readProfile();
}

void PowerProfilesPowerState::upowerChanged(const QString &,
                                            const QVariantMap &,
                                            const QStringList &)
{
    // The battery cache hears the same signal; let it update before anyone
    // reads it.
    QTimer::singleShot(0, this, [this] {
        // Watching may have been switched off between the signal and this deferred call.
        if (m_watching)
            emit powerSourceChanged();
    });
}

void PowerProfilesPowerState::setLowPower(bool lowPower)
{
    // Listeners hear only real changes, though a fresh read often finds the same profile.
    if (m_lowPower == lowPower)
        return;
    m_lowPower = lowPower;
    emit lowPowerModeChanged();
}
