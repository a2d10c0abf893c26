#pragma once

#include "velmarch/BusSink.h"
#include "velmarch/System.h"

// The tool's System on this machine: /proc, posix_spawn and the session bus.
class LinuxSystem final : public System
{
public:
    LinuxSystem();

    std::string readInput() override;
    bool send(const Message &message) override;
    Spawned spawn(std::span<const std::string> words) override;
    Host host() override;
    std::string ownJobKey() override;
    std::string parentJobKey() override;
    std::string workingFolder() override;

private:
    BusSink m_bus;
};
