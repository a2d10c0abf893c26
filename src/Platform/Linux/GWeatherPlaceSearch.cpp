/*
 * Answers city lookups by name or by coordinates from one table that the whole process shares.
 * Both lookups wrap their question in a function and give it to run(), which loads the table and
 * asks it on a worker thread, then posts the answer to the application object's thread. With the
 * default loader the table sits in a static behind a mutex and is filled by the first read that
 * succeeds.
 */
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

static QString couldNotFinish()
{
    return QStringLiteral("The city search could not finish: the desktop's city database could "
                          "not be read. Try again, or use your location.");
}

GWeatherPlaceSearch::GWeatherPlaceSearch(QObject *parent)
    : GWeatherPlaceSearch(qOverload<>(&GWeatherPlaceSearch::shared), parent)
{}

GWeatherPlaceSearch::GWeatherPlaceSearch(Loader loader, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{}

std::shared_ptr<const CityTable> GWeatherPlaceSearch::shared()
{
    return shared(GWeatherCities::helperPath(QCoreApplication::applicationDirPath()));
}

std::shared_ptr<const CityTable> GWeatherPlaceSearch::shared(const QString &helper)
{
    static std::mutex mutex;
    static std::shared_ptr<const CityTable> table;
    // Held through the whole read, so searches that arrive meanwhile wait for its result instead
    // of starting a second helper.
    const std::lock_guard lock(mutex);
    if (!table) {
        QElapsedTimer timer;
        timer.start();
        Result<std::optional<CityTable>> cities = GWeatherCities::load(helper, ReadTimeout);
        if (!cities) {
            qCWarning(lcPlaceSearch) << "the city search could not finish:" << cities.error();
            // The static stays empty here, which is what makes the next call read again.
            return nullptr;
        }
        const bool desktop = cities->has_value();
        // An empty optional is not a failure: the helper ran but had no library or database, so
        // the time-zone file fills the table instead.
        table = std::make_shared<const CityTable>(
            desktop ? std::move(*cities.value()) : CityTable::load(CityTable::standardFile()));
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
    // The worker gets a copy of the loader and never uses this object. The pointer is tested only
    // in the queued call, so a search that outlives its object drops its answer.
    QPointer<GWeatherPlaceSearch> self(this);
    WorkPool::shared().start(
        [self, loader = m_loader, work = std::move(work), done = std::move(done)]() mutable {
            const std::shared_ptr<const CityTable> table = loader();
            Answer answer = table ? Answer(work(*table)) : Answer::failure(couldNotFinish());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, done = std::move(done), answer = std::move(answer)] {
                    if (self)
                        done(answer);
                },
                Qt::QueuedConnection);
        });
}
