#pragma once

#include "Platform/MediaPorts.h"

// Sound output and the camera through Qt Multimedia, recordings from the
// PulseAudio server: what lib/velmarch/modules/media.so hands out.
class QtMediaPorts final : public MediaPorts
{
public:
    std::unique_ptr<AudioSinkPort> audioSink() override;
    std::unique_ptr<CameraPort> camera() override;
    std::optional<QList<SourceOutput>> recordings(std::chrono::milliseconds timeout) override;
};
