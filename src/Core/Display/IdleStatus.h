#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

class Defaults;

// The idle start's settings as the status lines of the menu panel and the
// settings footer read them.
struct IdleStatus
{
    bool autoStart = true;
    qint64 idleMinutes = 5;
    bool alsoOnBattery = false;
    double pausedUntil = 0; // seconds since 1970
    bool onCharger = true;

    static IdleStatus read(const Defaults &defaults, bool onCharger);

    bool isPaused(const QDateTime &now) const;
    // The idle start would act now: on, not paused, and on the charger or allowed on battery.
    bool isLive(const QDateTime &now) const;
    // The idle-start part of the line, without job counts.
    QString line(const QDateTime &now, const QLocale &locale = QLocale()) const;
    // Jobs that need the user or run come first, then the idle-start line.
    QString line(const QList<Job> &jobs,
                 const QDateTime &now,
                 const QLocale &locale = QLocale()) const;

    friend bool operator==(const IdleStatus &, const IdleStatus &) = default;
};
