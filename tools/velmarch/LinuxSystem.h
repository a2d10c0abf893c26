#pragma once

#include "velmarch/BusSink.h"
#include "velmarch/System.h"

#include <chrono>
#include <optional>

// The tool's System on this machine: /proc, posix_spawn and the session bus.
class LinuxSystem final : public System
{
public:
    // How long a hook waits for the end of its standard input.
    static constexpr std::chrono::milliseconds InputWait{2000};

    LinuxSystem();

    std::string readInput() override;
    void prepare() override;
    void finishWithin(std::chrono::milliseconds time) override;
    Delivery send(const Message &message, Wait wait) override;
    Spawned spawn(std::span<const std::string> words) override;
    Host host() override;
    std::string ownJobKey() override;
    std::string parentJobKey() override;
    std::string workingFolder() override;

private:
    BusSink m_bus;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
};
