#pragma once

#include "Core/Breaks/SmartPause.h"
#include "Platform/AwakeState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QObject;

// One row of logind's ListInhibitors.
struct Inhibitor
{
    QString what; // colon-separated: "idle:sleep"
    QString who;
    QString why;
    QString mode; // "block" or "delay"
    quint32 uid = 0;
    quint32 pid = 0;
    friend bool operator==(const Inhibitor &, const Inhibitor &) = default;
};

// logind's inhibitors; empty when the list cannot be read.
QList<Inhibitor> listLogindInhibitors(const QDBusConnection &system);

// Blocking idle inhibitors of other processes keep the display awake.
bool displayKeptAwake(const QList<Inhibitor> &inhibitors, quint32 ownPid);

// GNOME session inhibitors: flag 8 is "idle"; our own app id never counts.
struct SessionInhibitor
{
    QString appID;
    quint32 flags = 0;
    QString reason;
};
bool displayKeptAwake(const QList<SessionInhibitor> &inhibitors, const QString &ownAppID);

// KDE's power management lists its inhibitions, the screen saver's among them,
// as (application, reason).
struct PowerInhibition
{
    QString app;
    QString reason;
};

// Others' holds on idle in one list: GNOME's and KDE's carry no pid, and those
// that name our own application or the reason of our own hold are left out.
QList<IdleHold> othersIdleHolds(const QList<Inhibitor> &logind,
                                const QList<SessionInhibitor> &gnome,
                                const QList<PowerInhibition> &kde,
                                const QString &ownAppID,
                                const std::optional<QString> &ownReason);

// The portal's Inhibit (fallback: the screen saver's Inhibit) for our own hold;
// logind, GNOME's session manager and KDE's power management for others'
// holds; the screen saver's
// GetActive for its state. Holding does not wait for the answer, and services
// the session bus neither runs nor can start are not asked, so the idle check
// and the display's opening make no blocking calls that can only fail.
class SessionAwakeState final : public AwakeState
{
public:
    SessionAwakeState(QDBusConnection system, QDBusConnection session);
    ~SessionAwakeState() override;

    void holdDisplayAwake(const QString &reason) override;
    void releaseDisplayAwake() override;
    bool displayKeptAwakeByOthers() override;
    bool screenSaverActive() override;
    // What smart pause weighs: every other program's hold on idle.
    QList<IdleHold> idleHolds();

    // Whether the session bus may answer for the service: true until its
    // names are known, then while it is running or can be started.
    bool mayAnswer(const QString &service) const;

private:
    QList<Inhibitor> logindInhibitors();
    QList<SessionInhibitor> gnomeInhibitors();
    QList<PowerInhibition> kdeInhibitions();
    QDBusMessage sessionCall(const QString &service,
                             const QString &path,
                             const QString &interface,
                             const QString &method,
                             const QVariantList &arguments = {});
    void watchNames();
    void holdWithScreenSaver(const QString &reason, int hold);

    QDBusConnection m_system;
    QDBusConnection m_session;
    std::optional<QString> m_portalRequest; // object path of the portal's request
    std::optional<quint32> m_saverCookie;
    std::optional<QString> m_holdReason; // while we hold
    // Counts holds and releases, so a late answer to an old hold is undone.
    int m_hold = 0;
    // The services of interest that run, and those the bus can start; known
    // once both lists came.
    QSet<QString> m_running;
    std::optional<QSet<QString>> m_startable;
    std::optional<QSet<QString>> m_listed;
    // Parent of the name watcher and the pending calls: none outlives us.
    std::unique_ptr<QObject> m_context;
};
