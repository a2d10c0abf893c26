#pragma once

#include "Core/NowPlaying/NowPlayingModel.h"

#include <functional>
#include <vector>

// What plays, as a test says: the model's reports go through `report`, and
// the transport commands sent are kept. Left alone, nothing ever plays.
class FakeNowPlayingSource final : public NowPlayingSource
{
public:
    void start(std::function<void(const NowPlayingState &)> r) override
    {
        ++starts;
        report = std::move(r);
    }
    void stop() override
    {
        ++stops;
        report = {};
    }
    void send(NowPlayingCommand command) override { sent.push_back(command); }

    std::function<void(const NowPlayingState &)> report;
    std::vector<NowPlayingCommand> sent;
    int starts = 0;
    int stops = 0;
};
