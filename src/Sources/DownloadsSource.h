#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

class Defaults;

// Partial browser downloads in the user's download folder.
namespace DownloadsSource {

inline constexpr const char *partialExtensions[] = {"crdownload", "download", "part"};
// A partial file untouched this long is a stalled download, not a job.
inline constexpr std::int64_t RecentSeconds = 600;

struct Reading
{
    QList<Job> jobs;
    QSet<QString> names; // every entry of the folder, partial or not
};

struct Usage
{
    std::int64_t bytes = 0;
    QDateTime modified; // invalid: never
};

// The XDG download folder.
QString folder();
Reading read(const QString &folder, const QDateTime &now);
// The size of a file, or of everything inside a folder, and its newest change.
Usage usage(const QString &path);
// "1.2 MB".
QString byteCount(std::int64_t bytes);
// Whether the folder can be listed; stored under "downloadsAllowed".
bool requestAccess(Defaults &defaults, const QString &folder);

} // namespace DownloadsSource
