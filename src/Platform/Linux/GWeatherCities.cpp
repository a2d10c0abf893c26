/*
 * Gets the list of cities from libgweather-4, loaded at run time, and carries it between processes
 * as bytes. read() walks the library's location tree inside the calling process, and encode()
 * turns such a list into a versioned stream. load() runs a helper program, gathers its standard
 * output and hands it to decode(), so a crash or hang in the helper becomes a failure result for
 * the caller. An empty optional from load() means there is no database, which is kept apart from
 * failure.
 */
#include "Platform/Linux/GWeatherCities.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>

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

// The pointer type comes from the field passed in and is not checked against the library, so the
// declarations in Api must match the C functions exactly.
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
    // The chain stops at the first missing symbol, so dlerror() below still describes that one.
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
    // The first entry is kept even when empty, so callers may take first() without a check.
    QStringList out{text(api.name(location))};
    const QString english = text(api.englishName(location));
    if (!english.isEmpty() && english != out.first())
        out += english;
    return out;
}

// Depth-first walk that gathers cities. The country and region fields describe the branch being
// visited, and addCity() reads them, so they must be set before the children are visited.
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
        // Saved here and put back after the children, so one branch's names do not leak into the
        // next: after Texas is done, its name is gone before its sibling state is entered.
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
        // nextChild takes over the reference to the child passed in and returns a new one, or null
        // after the last. The loop therefore needs no unref, and child must not be used after
        // being passed back.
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
        // "America/New_York" gives "New York" after the last slash is cut at and underscores are
        // replaced. All names are compared, so a city shown as Wien still matches Europe/Vienna
        // through its English name.
        city.principal = !zoneCity.isEmpty() && all.contains(zoneCity);
        cities.append(std::move(city));
    }
};

} // namespace

std::optional<QList<CityTable::City>> GWeatherCities::read()
{
    // Loaded once, on the first call; a failure is remembered too, so later calls do not try
    // again.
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
    // The walk keeps only copied strings and numbers, so the tree can be released before the list
    // is returned.
    api->unref(world);
    if (walk.cities.isEmpty())
        return std::nullopt;
    return walk.cities;
}

// A version, the count, then each city's fields in order.
static constexpr quint32 s_wireVersion = 1;

QByteArray GWeatherCities::encode(const QList<CityTable::City> &cities)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is pinned on both sides, so the byte layout does not depend on the Qt
    // release. Any change to the fields or their order needs a new s_wireVersion and the same
    // change in decode().
    out.setVersion(QDataStream::Qt_6_4);
    out << s_wireVersion << quint32(cities.size());
    for (const CityTable::City &city : cities)
        out << city.name << city.latitude << city.longitude << city.otherNames << city.areas
            << city.principal;
    return bytes;
}

std::optional<QList<CityTable::City>> GWeatherCities::decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0, count = 0;
    in >> version >> count;
    // Every city takes at least 29 bytes, so a count beyond that is a lie.
    if (in.status() != QDataStream::Ok || version != s_wireVersion
        || count > quint32(bytes.size() / 29))
        return std::nullopt;
    // The 29 bytes are three length prefixes of 4, two doubles of 8 and a bool of 1. The count is
    // checked against them before reserve(), so a damaged header cannot ask for huge memory: 290
    // bytes allow at most 10 cities.
    QList<CityTable::City> cities;
    cities.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        CityTable::City city;
        in >> city.name >> city.latitude >> city.longitude >> city.otherNames >> city.areas
            >> city.principal;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        cities.append(std::move(city));
    }
    // Bytes left over mean that the data and the count disagree, so the whole list is refused.
    if (!in.atEnd())
        return std::nullopt;
    return cities;
}

QString GWeatherCities::helperPath(const QString &applicationDir)
{
    // For /usr/bin this gives a path under /usr/libexec. The ".." is resolved as text, without
    // looking at the disk.
    return QDir::cleanPath(applicationDir + QStringLiteral("/../libexec/velmarch/velmarch-cities"));
}

// Blocks the calling thread. Starting and reading each get the full timeout, so a call can take
// about twice that.
Result<std::optional<CityTable>> GWeatherCities::load(const QString &helper,
                                                      std::chrono::milliseconds timeout)
{
    using Answer = Result<std::optional<CityTable>>;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(helper, {}, QIODevice::ReadOnly);
    if (!process.waitForStarted(int(timeout.count())))
        return Answer::failure(QStringLiteral("the city reader could not start: ")
                               + process.errorString());
    // The library's own complaint goes to our log, but only its beginning:
    // one that repeats itself must fill neither the log nor this process.
    QByteArray complaint;
    qint64 leftOut = 0;
    const auto hear = [&] {
        const QByteArray said = process.readAllStandardError();
        // With a limit of 100 and 90 bytes held, 30 new bytes leave room for 10: those are kept
        // and 20 are added to leftOut. The channel is drained either way.
        const qsizetype room = std::max<qsizetype>(0, MaxComplaint - complaint.size());
        complaint += said.left(room);
        leftOut += said.size() - std::min(room, said.size());
    };
    QByteArray bytes;
    const QDeadlineTimer deadline(timeout);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()
           && bytes.size() <= MaxBytes) {
        // Short waits: what arrives on the error channel meanwhile is held
        // in memory until it is heard.
        process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, HearMs)));
        bytes += process.readAllStandardOutput();
        hear();
    }
    // Listens once more before logging, since the helper may have written after the last pass of
    // the loop.
    const auto report = [&] {
        hear();
        if (complaint.isEmpty())
            return;
        QString said = QString::fromUtf8(complaint).trimmed();
        if (leftOut > 0)
            said += QStringLiteral(" … (%1 more bytes left out)").arg(leftOut);
        qCWarning(lcCities).noquote() << "the city reader said:" << said;
    };
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // A killed process cannot refuse to end, so the wait has no limit; it also lets report()
        // pick up the last words.
        process.waitForFinished(-1);
        report();
        return Answer::failure(bytes.size() > MaxBytes
                                   ? QStringLiteral("the city reader said too much")
                                   : QStringLiteral("the city reader did not finish in time"));
    }
    // The helper can end with output still unread, and decode() would reject a list that is cut
    // short.
    bytes += process.readAllStandardOutput();
    report();
    if (process.exitStatus() != QProcess::NormalExit)
        return Answer::failure(QStringLiteral("the city reader crashed on the city database"));
    // Checked before the output is looked at: no database is a successful answer without a table.
    if (process.exitCode() == NoDatabase)
        return std::optional<CityTable>();
    // Output is decoded only after the status that promises it. A list that fails to decode ends
    // in the same failure as an unexpected status.
    std::optional<QList<CityTable::City>> cities = process.exitCode() == Written ? decode(bytes)
                                                                                 : std::nullopt;
    if (!cities)
        return Answer::failure(
            QStringLiteral("the city reader failed (status %1)").arg(process.exitCode()));
    return std::optional<CityTable>(CityTable(std::move(*cities)));
}
