#include "Core/Jobs/WatchedSource.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

QString rawValue(WatchedSource source)
{
    switch (source) {
    case WatchedSource::Terminal:
        return QStringLiteral("terminal");
    case WatchedSource::Xcode:
        return QStringLiteral("xcode");
    case WatchedSource::Render:
        return QStringLiteral("render");
    case WatchedSource::TimeMachine:
        return QStringLiteral("timeMachine");
    case WatchedSource::Battery:
        return QStringLiteral("battery");
    }
    return {};
}

std::optional<WatchedSource> watchedSourceNamed(const QString &raw)
{
    for (WatchedSource source : allWatchedSources) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

bool isOn(WatchedSource source, const Defaults &defaults)
{
    return defaults.boolValue(SettingKey::watch(source));
}
