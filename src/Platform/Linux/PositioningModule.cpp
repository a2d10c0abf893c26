/*
 * Exports a C-linkage function returning one static ports object, which callers must not delete
 * and which creates GeoClue locators.
 */
#include "Platform/Linux/GeoClueLocator.h"

namespace {

class GeoCluePorts final : public PositioningPorts
{
public:
    std::unique_ptr<PlaceLocator> locator() override { return std::make_unique<GeoClueLocator>(); }
};

} // namespace

extern "C" Q_DECL_EXPORT PositioningPorts *velmarchPositioningPorts()
{
    static GeoCluePorts ports;
    return &ports;
}
