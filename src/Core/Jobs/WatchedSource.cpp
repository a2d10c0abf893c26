/*
 * Converts the watched sources to their stored names and back through one table, and reads each
 * source's switch from the settings. The names are persisted, so a renamed row would no longer
 * match values saved earlier.
 */
#include "Core/Jobs/WatchedSource.h"

#include "Core/EnumNames.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

static constexpr EnumName<WatchedSource> s_rows[] = {
    {WatchedSource::Terminal, "terminal"},
    {WatchedSource::Xcode, "xcode"},
    {WatchedSource::Render, "render"},
    {WatchedSource::TimeMachine, "timeMachine"},
    {WatchedSource::Battery, "battery"},
};
static constexpr EnumNames<WatchedSource> s_names{s_rows};

QString rawValue(WatchedSource source)
{
    return s_names.stored(source);
}

std::optional<WatchedSource> watchedSourceNamed(const QString &raw)
{
    return s_names.fromStored(raw);
}

bool isOn(WatchedSource source, const Defaults &defaults)
{
    return defaults.boolValue(SettingKey::watch(source));
}
