#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Xcode builds. Linux has no Xcode build service, so read() is never busy;
// the two-reading watch is kept for the poller all the same.
namespace XcodeBuildSource {

struct Reading
{
    bool busy = false;
    std::optional<QString> project;
    std::optional<QString> app;

    friend bool operator==(const Reading &, const Reading &) = default;
};

// Changes its mind only after two readings in a row disagree with it.
struct Watch
{
    int streak = 0;
    std::optional<QDateTime> started;
    std::optional<QString> project;
    std::optional<QString> app;

    std::optional<Job> job(const Reading &reading, const QDateTime &now);

    friend bool operator==(const Watch &, const Watch &) = default;
};

Reading read();
// The project named by a derived-data folder in the build's arguments.
std::optional<QString> project(const QStringList &args);

} // namespace XcodeBuildSource
