#pragma once

#include "Platform/PlaceSearch.h"

#include <QObject>

#include <memory>

// Searches the desktop's world database of cities (libgweather), or tzdata's
// time-zone cities where that library is missing. The database is read on
// the first search, and every search runs off the main thread.
class GWeatherPlaceSearch final
    : public QObject
    , public PlaceSearch
{
    Q_OBJECT

public:
    using Loader = std::function<std::shared_ptr<const CityTable>()>;

    explicit GWeatherPlaceSearch(QObject *parent = nullptr);
    // Tests hand in their own table.
    explicit GWeatherPlaceSearch(Loader loader, QObject *parent = nullptr);

    void find(const QString &query, Found done) override;
    void nearest(double latitude, double longitude, Found done) override;

    // The process's one table, read on the first call; blocks while it reads.
    static std::shared_ptr<const CityTable> shared();

private:
    void run(std::function<std::optional<CityTable::City>(const CityTable &)> work, Found done);

    Loader m_loader;
};
