#pragma once

#include "Platform/ScreenLock.h"

#include <QDBusConnection>
#include <QString>

#include <chrono>

class QDBusMessage;
class QTimer;

// logind's Session.Lock, confirmed by the session's LockedHint; else the
// desktop's screen saver, confirmed by its ActiveChanged. logind answers a
// lock request even when no locker runs, so an answer alone proves nothing.
class LogindScreenLock final : public ScreenLock
{
    Q_OBJECT

public:
    LogindScreenLock(QDBusConnection system,
                     QDBusConnection session,
                     std::chrono::milliseconds confirmWithin = std::chrono::seconds(2),
                     QObject *parent = nullptr);

    bool isLocked() const override { return m_lockedHint || m_saverActive; }
    void lockNow() override;

private slots:
    // D-Bus signals connect by name.
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed);
    void screenSaverActiveChanged(bool active);

private:
    enum class Attempt { None, Logind, ScreenSaver };

    void findSession();
    void setState(bool lockedHint, bool saverActive);
    void confirmTimedOut();
    void tryScreenSaver();

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    QTimer *m_confirm = nullptr;
    Attempt m_attempt = Attempt::None;
    bool m_lockedHint = false;
    bool m_saverActive = false;
};
