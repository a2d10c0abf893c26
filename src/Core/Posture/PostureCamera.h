#pragma once

#include "Core/Posture/PostureJudge.h"

#include <functional>
#include <optional>

// Something that delivers posture samples from a camera. Every callback runs
// on the main thread: one running report first (false may follow later when
// the camera is lost), then samples with their times in seconds on a
// monotonic clock. Stopped cameras never start again.
class PostureCamera
{
public:
    using OnRunning = std::function<void(bool)>;
    using OnSample = std::function<void(const std::optional<PostureSample> &, double)>;

    virtual ~PostureCamera() = default;

    // Returns at once; the answers come later.
    virtual void start(OnRunning onRunning, OnSample onSample) = 0;
    // For good: the camera is released so its light goes off.
    virtual void stop() = 0;
    // The shortest time between two analysed frames.
    virtual void setInterval(double seconds) = 0;
};

// Whether this program may open the camera.
enum class CameraAccess { NotDetermined, Restricted, Denied, Authorized };

// The frost along the screen edges with its hint.
class EdgeFogSurface
{
public:
    virtual ~EdgeFogSurface() = default;

    virtual void show(FogReason reason) = 0;
    // Harmless when nothing shows.
    virtual void hide() = 0;
};
