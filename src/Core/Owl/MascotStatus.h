#pragma once

#include "Core/Owl/MascotMood.h"

#include <QList>
#include <QString>

#include <chrono>

struct Job;
class QDateTime;

// The owl's mood and the one line shown under it.
struct MascotStatus
{
    static constexpr std::chrono::seconds CelebrationLength{180};

    MascotMood mood = MascotMood::Idle;
    QString caption;

    // Jobs in the store's insertion order; `night` is the palette's night flag,
    // `onBreak` whether a break is resting now.
    static MascotStatus status(const QList<Job> &jobs,
                               bool night,
                               bool onBreak,
                               const QDateTime &now);

    friend bool operator==(const MascotStatus &, const MascotStatus &) = default;
};
