/*
 * Creates a fresh, unopened sink or unstarted camera feed on each call, owned by the caller, and
 * passes recording queries on to the PulseAudio lookup.
 */
#include "Platform/Linux/QtMediaPorts.h"

#include "Platform/Linux/PulseRecordings.h"
#include "Platform/Linux/QtAudioSink.h"
#include "Platform/Linux/QtCameraFeed.h"

std::unique_ptr<AudioSinkPort> QtMediaPorts::audioSink()
{
    return std::make_unique<QtAudioSink>();
}

std::unique_ptr<CameraPort> QtMediaPorts::camera()
{
    return std::make_unique<QtCameraFeed>();
}

std::optional<QList<SourceOutput>> QtMediaPorts::recordings(std::chrono::milliseconds timeout)
{
    return pulseRecordings(timeout);
}
