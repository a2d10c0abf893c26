#pragma once

#include "Platform/CallDetector.h"

#include <chrono>

// Asks the PulseAudio (or pipewire-pulse) server for its recording streams.
// Each question opens a short connection; a server that is missing or slow
// means no call.
class PulseCallDetector final : public CallDetector
{
public:
    explicit PulseCallDetector(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

    bool callInProgress() override;

    // The server's recording streams, with each one's source looked up;
    // none when the server could not be asked in time.
    std::optional<QList<SourceOutput>> sourceOutputs() const;

private:
    std::chrono::milliseconds m_timeout;
};
