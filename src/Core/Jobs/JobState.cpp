/*
 * Converts job states to their stored text and back through one table, so both directions share
 * the same names and a new state needs its own row.
 */
#include "Core/Jobs/JobState.h"

#include "Core/EnumNames.h"

namespace {

constexpr EnumName<JobState> s_rows[] = {
    {JobState::Running, "running"},
    {JobState::NeedsYou, "needsYou"},
    {JobState::Done, "done"},
    {JobState::Failed, "failed"},
    {JobState::Finished, "finished"},
};
constexpr EnumNames<JobState> s_names{s_rows};

} // namespace

QString rawValue(JobState state)
{
    return s_names.stored(state);
}

std::optional<JobState> jobStateNamed(const QString &raw)
{
    return s_names.fromStored(raw);
}
