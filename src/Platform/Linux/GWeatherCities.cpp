#include "Platform/Linux/GWeatherCities.h"

#include <QLoggingCategory>

#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcCities, "velmarch.cities")

namespace {

// The part of libgweather-4's C interface read here; GWeatherLocation is a
// GObject, and every location handed out is a reference of our own.
struct Api
{
    using Location = void;
    Location *(*getWorld)() = nullptr;
    Location *(*nextChild)(Location *, Location *) = nullptr;
    int (*level)(Location *) = nullptr;
    const char *(*name)(Location *) = nullptr;
    const char *(*englishName)(Location *) = nullptr;
    int (*hasCoords)(Location *) = nullptr;
    void (*coords)(Location *, double *, double *) = nullptr;
    const char *(*country)(Location *) = nullptr;
    const char *(*timezone)(Location *) = nullptr;
    void (*unref)(void *) = nullptr;
};

// GWeatherLocationLevel.
enum Level { World, Region, Country, Adm1, City };

template<typename F>
bool resolve(void *library, F &function, const char *symbol)
{
    function = reinterpret_cast<F>(dlsym(library, symbol));
    return function != nullptr;
}

std::optional<Api> open()
{
    // Never closed: GLib's types cannot be unloaded.
    void *library = dlopen("libgweather-4.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCInfo(lcCities) << "no libgweather-4, searching the time-zone cities:" << dlerror();
        return std::nullopt;
    }
    Api api;
    const bool ok = resolve(library, api.getWorld, "gweather_location_get_world")
                    && resolve(library, api.nextChild, "gweather_location_next_child")
                    && resolve(library, api.level, "gweather_location_get_level")
                    && resolve(library, api.name, "gweather_location_get_name")
                    && resolve(library, api.englishName, "gweather_location_get_english_name")
                    && resolve(library, api.hasCoords, "gweather_location_has_coords")
                    && resolve(library, api.coords, "gweather_location_get_coords")
                    && resolve(library, api.country, "gweather_location_get_country")
                    && resolve(library, api.timezone, "gweather_location_get_timezone_str")
                    && resolve(library, api.unref, "g_object_unref");
    if (!ok) {
        qCWarning(lcCities) << "libgweather-4 lacks a function:" << dlerror();
        return std::nullopt;
    }
    return api;
}

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The names of a location, its own language's first.
QStringList names(const Api &api, Api::Location *location)
{
    QStringList out{text(api.name(location))};
    const QString english = text(api.englishName(location));
    if (!english.isEmpty() && english != out.first())
        out += english;
    return out;
}

struct Walk
{
    const Api &api;
    QList<CityTable::City> cities;
    QString countryCode;
    QStringList countryNames;
    QStringList regionNames;

    void visit(Api::Location *location)
    {
        const int level = api.level(location);
        if (level == City) {
            addCity(location);
            return; // its children are weather stations
        }
        const QString code = countryCode;
        const QStringList country = countryNames, region = regionNames;
        if (level == Country) {
            countryCode = text(api.country(location));
            countryNames = names(api, location);
            regionNames.clear();
        } else if (level == Adm1) {
            regionNames = names(api, location);
        }
        Api::Location *child = nullptr;
        while ((child = api.nextChild(location, child)))
            visit(child);
        countryCode = code;
        countryNames = country;
        regionNames = region;
    }

    void addCity(Api::Location *location)
    {
        if (!api.hasCoords(location))
            return;
        CityTable::City city;
        const QStringList all = names(api, location);
        city.name = all.first();
        city.otherNames = all.mid(1);
        if (city.name.isEmpty())
            return;
        api.coords(location, &city.latitude, &city.longitude);
        city.areas = CityTable::areas(countryCode, countryNames, regionNames);
        // Paris is Europe/Paris's city; Paris, Texas is not Chicago's.
        const QString zoneCity = text(api.timezone(location)).section(u'/', -1).replace(u'_', u' ');
        city.principal = !zoneCity.isEmpty() && all.contains(zoneCity);
        cities.append(std::move(city));
    }
};

} // namespace

std::optional<CityTable> GWeatherCities::load()
{
    static const std::optional<Api> api = open();
    if (!api)
        return std::nullopt;
    Api::Location *world = api->getWorld();
    if (!world) {
        qCWarning(lcCities) << "libgweather-4 has no locations database";
        return std::nullopt;
    }
    Walk walk{*api, {}, {}, {}, {}};
    walk.visit(world);
    api->unref(world);
    if (walk.cities.isEmpty())
        return std::nullopt;
    return CityTable(std::move(walk.cities));
}
