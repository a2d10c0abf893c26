#pragma once

#include "Platform/AwakeState.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <optional>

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
};
bool displayKeptAwake(const QList<SessionInhibitor> &inhibitors, const QString &ownAppID);

// The portal's Inhibit (fallback: the screen saver's Inhibit) for our own hold;
// logind and GNOME's session manager for others' holds; the screen saver's
// GetActive for its state.
class SessionAwakeState final : public AwakeState
{
public:
    SessionAwakeState(QDBusConnection system, QDBusConnection session);
    ~SessionAwakeState() override;

    void holdDisplayAwake(const QString &reason) override;
    void releaseDisplayAwake() override;
    bool displayKeptAwakeByOthers() override;
    bool screenSaverActive() override;

private:
    QList<Inhibitor> logindInhibitors();
    QList<SessionInhibitor> gnomeInhibitors();

    QDBusConnection m_system;
    QDBusConnection m_session;
    std::optional<QString> m_portalRequest; // object path of the portal's request
    std::optional<quint32> m_saverCookie;
};
