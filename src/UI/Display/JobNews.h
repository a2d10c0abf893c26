#pragma once

#include "Core/Jobs/AwayTint.h"
#include "Core/Jobs/Job.h"
#include "Core/Sound/FoleySound.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Which jobs have reached a new state: one entry per job that is neither
// running nor quiet, its id and its state's name.
struct JobNews
{
    static QStringList of(const QList<Job> &jobs);
    // Entries of the new list that the old one lacked.
    static QSet<QString> fresh(const QStringList &before, const QStringList &after);
    // The jobs, in store order, behind the fresh entries.
    static QList<Job> jobsFor(const QSet<QString> &fresh, const QList<Job> &jobs);
    // The sound that announces the news; none when it is calm.
    static std::optional<FoleySound> sound(AwayTint tint);
};
