#pragma once

#include <QString>

#include <optional>

class Defaults;

// The sources the user can switch off, in the order of the settings rows.
// Persisted by raw value.
enum class WatchedSource { Terminal, Xcode, Render, TimeMachine, Battery };

inline constexpr WatchedSource allWatchedSources[] = {WatchedSource::Terminal,
                                                      WatchedSource::Xcode,
                                                      WatchedSource::Render,
                                                      WatchedSource::TimeMachine,
                                                      WatchedSource::Battery};

// "terminal", "xcode", "render", "timeMachine", "battery".
QString rawValue(WatchedSource source);
std::optional<WatchedSource> watchedSourceNamed(const QString &raw);
// On unless a Boolean false is stored.
bool isOn(WatchedSource source, const Defaults &defaults);
