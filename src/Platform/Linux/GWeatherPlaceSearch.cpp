#include "Platform/Linux/GWeatherPlaceSearch.h"

#include "Core/WorkPool.h"
#include "Platform/Linux/GWeatherCities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>

#include <mutex>

Q_LOGGING_CATEGORY(lcPlaceSearch, "velmarch.placesearch")

GWeatherPlaceSearch::GWeatherPlaceSearch(QObject *parent)
    : GWeatherPlaceSearch(&GWeatherPlaceSearch::shared, parent)
{}

GWeatherPlaceSearch::GWeatherPlaceSearch(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{}

std::shared_ptr<const CityTable> GWeatherPlaceSearch::shared()
{
    // The lock also keeps libgweather, which is not thread-safe, to one
    // thread at a time.
    static std::mutex mutex;
    static std::shared_ptr<const CityTable> table;
    const std::lock_guard lock(mutex);
    if (!table) {
        QElapsedTimer timer;
        timer.start();
        std::optional<CityTable> cities = GWeatherCities::load();
        const bool desktop = cities.has_value();
        if (!cities)
            cities = CityTable::load(CityTable::standardFile());
        table = std::make_shared<const CityTable>(std::move(*cities));
        qCInfo(lcPlaceSearch).nospace()
            << "searching " << table->size() << " cities of "
            << (desktop ? "libgweather" : "tzdata") << ", read in " << timer.elapsed() << " ms";
    }
    return table;
}

void GWeatherPlaceSearch::find(const QString &query, Found done)
{
    run([query](const CityTable &table) { return table.find(query); }, std::move(done));
}

void GWeatherPlaceSearch::nearest(double latitude, double longitude, Found done)
{
    run([=](const CityTable &table) { return table.nearest(latitude, longitude); }, std::move(done));
}

void GWeatherPlaceSearch::run(std::function<std::optional<CityTable::City>(const CityTable &)> work,
                              Found done)
{
    QPointer<GWeatherPlaceSearch> self(this);
    WorkPool::shared().start(
        [self, loader = m_loader, work = std::move(work), done = std::move(done)]() mutable {
            const std::shared_ptr<const CityTable> table = loader();
            std::optional<CityTable::City> city = table ? work(*table) : std::nullopt;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, done = std::move(done), city = std::move(city)] {
                    if (self)
                        done(city);
                },
                Qt::QueuedConnection);
        });
}
