#pragma once

#include <functional>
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
