#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// What one command-channel message does to the store.
struct JobChange
{
    enum class Kind { Update, Remove };

    Kind kind = Kind::Update;
    Job job;    // Update: the complete new job for its id
    QString id; // Remove: the id to remove

    static JobChange update(Job job);
    static JobChange remove(QString id);

    friend bool operator==(const JobChange &, const JobChange &) = default;
};

// Checks every field of a message and builds the change it asks for; none
// when the message is to be ignored. existing is the store's job with the
// message's id, if any.
std::optional<JobChange> jobChange(const QMap<QString, QString> &message,
                                   const Job *existing,
                                   const QDateTime &now);

// A title or detail as shown: control characters become spaces, the ends are
// trimmed, and more than limit characters end in "…". None when empty.
std::optional<QString> cleanedText(const QString &value, qsizetype limit);
