#pragma once

#include "Platform/ScreenPower.h"

#include <QDBusConnection>
#include <QObject>

class QDBusMessage;
class QDBusServiceWatcher;
class QVariant;

// GNOME's display power state, for Wayland sessions where X's DPMS says
// nothing. Mutter switches every monitor together, so the connector does not
// matter. The state is cached from PropertiesChanged: a check never calls the bus.
class MutterScreenPower final
    : public QObject
    , public ScreenPower
{
    Q_OBJECT

public:
    explicit MutterScreenPower(QDBusConnection session, QObject *parent = nullptr);

    bool isAsleep(const QString &connector) override;

    // "PowerSaveMode": standby (1), suspend (2) and off (3) are asleep; on (0),
    // unknown (-1), any other number or a value that is not an int32 is awake.
    static bool asleep(const QVariant &powerSaveMode);

    // Whether Mutter should be asked instead of X: always in a Wayland session
    // (X's DPMS there is XWayland's, which no monitor follows), otherwise only
    // without DPMS and with Mutter's DisplayConfig on the bus.
    static bool isPreferred(bool waylandSession, bool hasDpms, bool displayConfigOnBus);

private slots:
    // D-Bus signals connect by name.
    void propertiesChanged(const QString &interface,
                           const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void fetch();

    QDBusConnection m_session;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_asleep = false;
    // Bumped when Mutter comes or goes, so a late answer of the old one is dropped.
    quint64 m_generation = 0;
};
