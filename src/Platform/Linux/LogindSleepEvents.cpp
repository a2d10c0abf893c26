#include "Platform/Linux/LogindSleepEvents.h"

#include "Core/Time/ContinuousSleep.h"

LogindSleepEvents::LogindSleepEvents(QDBusConnection system, QObject *parent)
    : SleepEvents(parent)
{
    // QtDBus connects signals by slot signature only.
    system.connect(QStringLiteral("org.freedesktop.login1"),
                   QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"),
                   this,
                   SLOT(prepareForSleep(bool)));
}

void LogindSleepEvents::prepareForSleep(bool sleeping)
{
    if (sleeping) {
        emit willSleep();
        return;
    }
    // Sleeps on the continuous clock may have ended while suspended.
    ContinuousSleep::recheckAll();
    emit didWake();
}
