#pragma once

#include "Core/Jobs/Job.h"

#include <QList>

#include <optional>

// Time Machine backups. Linux has no backup status tool to ask, so there is
// never a status: the poller then leaves the store as it is.
namespace TimeMachineSource {

// None when no status could be read; otherwise the backup job, if one runs.
std::optional<QList<Job>> read();

} // namespace TimeMachineSource
