#pragma once

#include "Core/Result.h"
#include "Core/Weather/CityTable.h"

#include <functional>
#include <optional>

// Finding a city by its typed name, or the city nearest a point, in an
// offline database. Answers arrive later, on the main thread: the city, none
// when nothing matched, or a failure when the search could not finish.
class PlaceSearch
{
public:
    using Answer = Result<std::optional<CityTable::City>>;
    using Found = std::function<void(Answer)>;

    virtual ~PlaceSearch() = default;
    virtual void find(const QString &query, Found done) = 0;
    virtual void nearest(double latitude, double longitude, Found done) = 0;
};
