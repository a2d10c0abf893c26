#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The coding agents whose hooks report to the application. The order is the
// order every list of agents follows.
enum class Agent { Claude, Codex, Gemini, Cursor, Antigravity };

inline constexpr std::array<Agent, 5> AllAgents{Agent::Claude,
                                                Agent::Codex,
                                                Agent::Gemini,
                                                Agent::Cursor,
                                                Agent::Antigravity};

std::string_view rawValue(Agent agent);
std::optional<Agent> agentNamed(std::string_view raw);

// The job-id prefix: the raw value followed by ":".
std::string prefix(Agent agent);
// The tool's sub-command that the agent's hook runs.
std::string verb(Agent agent);
// The configuration file as shown to the user, under the home folder.
std::string_view configFile(Agent agent);
std::string_view productName(Agent agent);

// How long the agent lets one run of its hook take before it kills it, as the
// application writes it into the agent's hook entries.
constexpr std::chrono::milliseconds hookLimit(Agent agent)
{
    return agent == Agent::Codex ? std::chrono::seconds(3) : std::chrono::seconds(5);
}

constexpr std::chrono::milliseconds shortestHookLimit()
{
    return hookLimit(std::ranges::min(AllAgents, {}, hookLimit));
}
