#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One location fix of this machine. A new request fails the pending one.
class PlaceLocator
{
public:
    struct Fix
    {
        double latitude = 0;
        double longitude = 0;
    };
    // Why no fix came; a superseded request reads as no fix.
    enum class Failure { Denied, NoService, NoFix };
    struct Answer
    {
        std::optional<Fix> fix;
        Failure failure = Failure::NoFix; // without a fix
    };
    using Done = std::function<void(Answer)>;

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
