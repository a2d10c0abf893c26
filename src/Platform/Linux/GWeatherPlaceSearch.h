#pragma once

#include "Platform/PlaceSearch.h"

#include <QObject>

#include <chrono>
#include <memory>

// Searches the desktop's world database of cities (libgweather), or tzdata's
// time-zone cities where that library is missing. The database is read on
// the first search, and every search runs off the main thread; a table that
// could not be read fails the search, and the next one tries again.
class GWeatherPlaceSearch final
    : public QObject
    , public PlaceSearch
{
    Q_OBJECT

public:
    // Null when the table could not be read.
    using Loader = std::function<std::shared_ptr<const CityTable>()>;
    static constexpr std::chrono::seconds ReadTimeout{10};

    explicit GWeatherPlaceSearch(QObject *parent = nullptr);
    // Tests hand in their own table.
    explicit GWeatherPlaceSearch(Loader loader, QObject *parent = nullptr);

    void find(const QString &query, Found done) override;
    void nearest(double latitude, double longitude, Found done) override;

    // The process's one table, read through the installed helper on the
    // first call that succeeds; blocks while it reads.
    static std::shared_ptr<const CityTable> shared();
    static std::shared_ptr<const CityTable> shared(const QString &helper);

private:
    void run(std::function<std::optional<CityTable::City>(const CityTable &)> work, Found done);

    Loader m_loader;
};
