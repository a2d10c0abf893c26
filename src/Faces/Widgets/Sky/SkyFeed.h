#pragma once

#include "Core/Weather/WeatherForecast.h"
#include "Faces/Weather/WeatherFace.h"

#include <QUuid>

#include <optional>

class Defaults;
class WeatherModel;

// The weather a widget shows: the stored place and what the shared model
// holds for it. While the widget is on the current face it keeps the model
// refreshing for that place, as the weather face does.
class SkyFeed final
{
public:
    // The model may be null (no weather) and outlives the feed.
    explicit SkyFeed(WeatherModel *model);
    ~SkyFeed();
    SkyFeed(const SkyFeed &) = delete;
    SkyFeed &operator=(const SkyFeed &) = delete;

    WeatherFace::Content content(const Defaults &defaults) const;
    void follow(bool showing, const Defaults &defaults);

private:
    WeatherModel *m_model;
    QUuid m_consumer = QUuid::createUuid();
    std::optional<WeatherLocation> m_registered;
};
