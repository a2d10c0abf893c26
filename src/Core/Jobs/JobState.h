#pragma once

#include <QString>

#include <optional>

// Persisted and logged by raw value; keep the order.
enum class JobState { Running, NeedsYou, Done, Failed, Finished };

inline bool isFinished(JobState state)
{
    return state == JobState::Done || state == JobState::Failed || state == JobState::Finished;
}

// "running", "needsYou", "done", "failed", "finished".
QString rawValue(JobState state);
std::optional<JobState> jobStateNamed(const QString &raw);
