#pragma once

#include "Core/Result.h"
#include "Core/Weather/CityTable.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

// The world's cities of GNOME's weather library (libgweather 4), the database
// the desktop's own weather and clocks search. The library asserts on a
// damaged database, and blocks for good on a FIFO in its place, so it is
// read in a helper process (velmarch-cities) whose crash or silence costs
// only the search.
namespace GWeatherCities {

// The helper's exit status when it wrote the cities, and when there is no
// library or database to read.
constexpr int Written = 0;
constexpr int NoDatabase = 3;
constexpr qint64 MaxBytes = 64 * 1024 * 1024;
// How much of the helper's standard error reaches the log, and how long the
// reader waits before it empties that channel again.
constexpr qsizetype MaxComplaint = 16 * 1024;
constexpr int HearMs = 50;

// In this process: every city with its country and first-level region, or
// nothing when the library or its database is missing. The helper's work.
std::optional<QList<CityTable::City>> read();

// The helper's output and its reading back; nothing when the bytes are not
// a whole list.
QByteArray encode(const QList<CityTable::City> &cities);
std::optional<QList<CityTable::City>> decode(const QByteArray &bytes);

// Where the installed helper lives: libexec/velmarch/ in the prefix above bin/.
QString helperPath(const QString &applicationDir);

// The cities through the helper at the path: none when the library or its
// database is missing; a failure when the helper crashed, said nothing
// readable, or took longer than the timeout. Blocks: call it off the main
// thread.
Result<std::optional<CityTable>> load(const QString &helper, std::chrono::milliseconds timeout);

} // namespace GWeatherCities
