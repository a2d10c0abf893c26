#pragma once

#include <array>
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
