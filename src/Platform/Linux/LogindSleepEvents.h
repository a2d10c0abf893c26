/*
 * Subscribes to logind on construction and turns its one boolean signal into separate sleep and
 * wake signals.
 */
#pragma once

#include "Platform/SleepEvents.h"

#include <QDBusConnection>

// logind's PrepareForSleep, in both directions.
class LogindSleepEvents final : public SleepEvents
{
    Q_OBJECT

public:
    explicit LogindSleepEvents(QDBusConnection system, QObject *parent = nullptr);

private slots:
    void prepareForSleep(bool sleeping);
};
