#pragma once

#include <QString>

// Who keeps the display awake: we do while the desk display shows; other
// programs do while they play video or present.
class AwakeState
{
public:
    virtual ~AwakeState() = default;

    // Holding again replaces the earlier hold.
    virtual void holdDisplayAwake(const QString &reason) = 0;
    virtual void releaseDisplayAwake() = 0;

    // Another process keeps the display from idling; unreadable means no.
    virtual bool displayKeptAwakeByOthers() = 0;
    // A screen saver runs now; unreadable means no.
    virtual bool screenSaverActive() = 0;
};
