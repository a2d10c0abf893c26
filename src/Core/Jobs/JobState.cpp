#include "Core/Jobs/JobState.h"

#include <array>

namespace {

struct Name
{
    JobState state;
    const char *raw;
};

constexpr std::array<Name, 5> s_names{{
    {JobState::Running, "running"},
    {JobState::NeedsYou, "needsYou"},
    {JobState::Done, "done"},
    {JobState::Failed, "failed"},
    {JobState::Finished, "finished"},
}};

} // namespace

QString rawValue(JobState state)
{
    for (const Name &name : s_names) {
        if (name.state == state)
            return QString::fromLatin1(name.raw);
    }
    return {};
}

std::optional<JobState> jobStateNamed(const QString &raw)
{
    for (const Name &name : s_names) {
        if (raw == QLatin1String(name.raw))
            return name.state;
    }
    return std::nullopt;
}
