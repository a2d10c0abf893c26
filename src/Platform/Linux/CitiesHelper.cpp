#include "Platform/Linux/GWeatherCities.h"

#include <cstdio>
#include <optional>

// velmarch-cities: writes the desktop's world database of cities to standard
// output for the application, which survives whatever the library does here.
int main()
{
    const std::optional<QList<CityTable::City>> cities = GWeatherCities::read();
    if (!cities)
        return GWeatherCities::NoDatabase;
    const QByteArray bytes = GWeatherCities::encode(*cities);
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0)
        return 1;
    return GWeatherCities::Written;
}
