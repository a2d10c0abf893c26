/*
 * Joins the stored place to the shared weather model: content() reads both on each call, and
 * follow() registers the place under this feed's own id until the destructor withdraws it.
 */
#include "Faces/Widgets/Sky/SkyFeed.h"

#include "Core/Weather/WeatherModel.h"

SkyFeed::SkyFeed(WeatherModel *model)
    : m_model(model)
{}

SkyFeed::~SkyFeed()
{
    if (m_model && m_registered)
        m_model->setLocation(std::nullopt, m_consumer);
}

WeatherFace::Content SkyFeed::content(const Defaults &defaults) const
{
    const WeatherFace::Place place = WeatherFace::Place::read(defaults);
    if (!m_model)
        return WeatherFace::content(place, std::nullopt, {});
    return WeatherFace::content(place, m_model->cache(), m_model->hours());
}

void SkyFeed::follow(bool showing, const Defaults &defaults)
{
    if (!m_model)
        return;
    const WeatherFace::Place place = WeatherFace::Place::read(defaults);
    std::optional<WeatherLocation> location;
    if (showing && !place.name.isEmpty())
        location = WeatherLocation::from(place.latitude, place.longitude);
    // Repeated calls with an unchanged place stop here. Hiding the widget or clearing the place's
    // name leaves location empty, which withdraws the registration.
    if (location == m_registered)
        return;
    m_registered = location;
    m_model->setLocation(location, m_consumer);
}
