#pragma once

#include <QObject>

// The session's screen lock: lock now, and whether the screen is locked.
class ScreenLock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Only a lock the session confirmed counts.
    virtual bool isLocked() const = 0;
    // Asks the session to lock; didLock or lockUnavailable follows.
    virtual void lockNow() = 0;

signals:
    void didLock();
    void didUnlock();
    // Nothing confirmed the lock: the screen is not locked.
    void lockUnavailable();
};
