#pragma once

#include "Core/Weather/CityTable.h"

#include <functional>
#include <optional>

// Finding a city by its typed name, or the city nearest a point, in an
// offline database. Answers arrive later, on the main thread; none means
// nothing matched.
class PlaceSearch
{
public:
    using Found = std::function<void(std::optional<CityTable::City>)>;

    virtual ~PlaceSearch() = default;
    virtual void find(const QString &query, Found done) = 0;
    virtual void nearest(double latitude, double longitude, Found done) = 0;
};
