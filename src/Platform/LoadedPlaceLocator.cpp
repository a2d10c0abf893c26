/*
 * Creates the real locator on the first request and passes that request and later ones on to it.
 */
#include "Platform/LoadedPlaceLocator.h"

#include "Platform/AppModule.h"

PositioningPorts *LoadedPlaceLocator::installed()
{
    static InstalledModule<PositioningPorts> module;
    return module.get();
}

LoadedPlaceLocator::LoadedPlaceLocator(Source positioning)
    : m_positioning(std::move(positioning))
{}

LoadedPlaceLocator::~LoadedPlaceLocator() = default;

void LoadedPlaceLocator::locate(Done done)
{
    // A failed attempt leaves m_locator null, so the next request asks the source again.
    if (!m_locator) {
        PositioningPorts *positioning = m_positioning ? m_positioning() : nullptr;
        m_locator = positioning ? positioning->locator() : nullptr;
    }
    if (m_locator)
        m_locator->locate(std::move(done));
    else if (done)
        done({std::nullopt, Failure::NoService});
}
