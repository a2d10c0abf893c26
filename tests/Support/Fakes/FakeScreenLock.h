/*
 * Plays a session lock. lockNow() either locks through setLocked() or, with locks off, reports
 * that locking is unavailable and leaves the state alone. Locking twice signals didLock once.
 */
#pragma once

#include "Platform/ScreenLock.h"

class FakeScreenLock final : public ScreenLock
{
public:
    bool locks = true; // what lockNow() does
    int lockRequests = 0;

    bool isLocked() const override { return m_locked; }
    void lockNow() override
    {
        ++lockRequests;
        if (locks)
            setLocked(true);
        else
            emit lockUnavailable();
    }
    void setLocked(bool locked)
    {
        if (m_locked == locked)
            return;
        m_locked = locked;
        if (locked)
            emit didLock();
        else
            emit didUnlock();
    }

private:
    bool m_locked = false;
};
