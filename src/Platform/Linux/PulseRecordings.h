#pragma once

#include "Platform/CallDetector.h"

#include <chrono>
#include <optional>

// The PulseAudio (or pipewire-pulse) server's recording streams, with each
// one's source looked up, over a short connection of its own; none when the
// server is missing or does not answer in time.
std::optional<QList<SourceOutput>> pulseRecordings(std::chrono::milliseconds timeout);
