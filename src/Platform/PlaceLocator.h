#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One location fix of this machine. A new request fails the pending one;
// every failure (no access, no fix, no service, superseded) reads as none.
class PlaceLocator
{
public:
    struct Fix
    {
        double latitude = 0;
        double longitude = 0;
    };
    using Done = std::function<void(std::optional<Fix>)>;

    virtual ~PlaceLocator() = default;
    virtual void locate(Done done) = 0;
};

// What lib/velmarch/modules/positioning.so hands out. Defined in this header alone,
// so the module links Qt and nothing of the application.
class PositioningPorts
{
public:
    static inline const QString FileName = QStringLiteral("positioning.so");
    // extern "C" PositioningPorts *velmarchPositioningPorts(): one object for
    // the process, never deleted.
    static constexpr const char *EntrySymbol = "velmarchPositioningPorts";

    virtual ~PositioningPorts() = default;
    virtual std::unique_ptr<PlaceLocator> locator() = 0;
};
