#pragma once

#include "Platform/PlaceLocator.h"

#include <functional>

// The machine's location through lib/velmarch/modules/positioning.so, loaded on the
// first request; without the module every request reads as no fix.
class LoadedPlaceLocator final : public PlaceLocator
{
public:
    using Source = std::function<PositioningPorts *()>;

    // The module beside the application; null when it is missing or broken.
    static PositioningPorts *installed();

    explicit LoadedPlaceLocator(Source positioning = installed);
    ~LoadedPlaceLocator() override;

    void locate(Done done) override;

private:
    Source m_positioning;
    std::unique_ptr<PlaceLocator> m_locator;
};
