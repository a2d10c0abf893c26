#pragma once

#include "Faces/Backdrops/VideoPorts.h"

// Looping videos and the check of a video file through Qt Multimedia: what
// lib/velmarch/modules/backdrop-video.so hands out.
class QtVideoPorts final : public VideoPorts
{
public:
    std::unique_ptr<VideoLoopPort> loop(const QUrl &url, std::function<void()> changed) override;
    std::unique_ptr<QObject> check(const QUrl &url,
                                   std::function<void(bool usable)> decided) override;
};
