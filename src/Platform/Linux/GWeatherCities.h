#pragma once

#include "Core/Weather/CityTable.h"

#include <optional>

// The world's cities of GNOME's weather library (libgweather 4), the database
// the desktop's own weather and clocks search. The library is opened only
// when this is called, so the application does not load GLib to start.
namespace GWeatherCities {

// Every city with its country and first-level region, or nothing when the
// library or its database is missing. Blocks for a few tens of
// milliseconds: call it off the main thread, from one thread at a time.
std::optional<CityTable> load();

} // namespace GWeatherCities
