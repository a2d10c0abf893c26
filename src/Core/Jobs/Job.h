#pragma once

#include "Core/Jobs/CodexSession.h"
#include "Core/Jobs/JobState.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Where a job runs, so the user can be brought to it: the canonical path of
// the program's executable, and the terminal it runs in.
struct JobHost
{
    QString app;
    std::optional<QString> tty;
    std::optional<std::uint64_t> ttyInode;

    friend bool operator==(const JobHost &, const JobHost &) = default;
};

// One tracked piece of work. Jobs are never saved: every launch starts empty.
struct Job
{
    using State = JobState;

    QString id;
    QString title;
    std::optional<QString> detail;
    State state = State::Running;
    QDateTime started;
    std::optional<QDateTime> ended;
    std::optional<double> progress; // 0 to 1
    bool quiet = false;
    std::optional<JobHost> host;
    std::optional<CodexSession> codexSession;

    bool isFinished() const { return ::isFinished(state); }
    // "Running", "Needs you", …; the battery job says "Charging" and "Charged".
    QString stateText() const;
    // Elapsed time while unfinished, "took …" once finished; none otherwise.
    std::optional<QString> timeText(const QDateTime &now) const;
    // What the log calls the job, quoted: its title, or its id when it has none.
    QString logName() const;

    friend bool operator==(const Job &, const Job &) = default;
};

// "42s", "5m 3s", "1h 05m".
QString elapsedText(double seconds);
