/*
 * Answers questions about an agent from one constant table, with the enum value as the row index.
 * agentNamed() goes the other way and compares the raw names exactly, giving nothing for an
 * unknown one.
 */
#include "Shared/Agent.h"

namespace {

struct AgentInfo
{
    std::string_view raw;
    std::string_view configFile;
    std::string_view productName;
};

// The rows must stay in the order of the Agent enum: info() indexes without a check, so a swapped
// row would give one agent another's names and files.
constexpr AgentInfo s_agents[] = {
    {"claude", "~/.claude/settings.json", "Claude Code"},
    {"codex", "~/.codex/hooks.json", "Codex"},
    {"gemini", "~/.gemini/settings.json", "Gemini CLI"},
    {"cursor", "~/.cursor/hooks.json", "Cursor"},
    {"antigravity", "~/.gemini/config/hooks.json", "Antigravity"},
};

const AgentInfo &info(Agent agent)
{
    return s_agents[static_cast<int>(agent)];
}

} // namespace

std::string_view rawValue(Agent agent)
{
    return info(agent).raw;
}

std::optional<Agent> agentNamed(std::string_view raw)
{
    for (Agent agent : AllAgents) {
        if (info(agent).raw == raw)
            return agent;
    }
    return std::nullopt;
}

std::string prefix(Agent agent)
{
    // Gives "codex:" for Codex; Wire::prefixes must list the same text for hasPrefix() to accept
    // the agent's job ids.
    return std::string(info(agent).raw) + ':';
}

std::string verb(Agent agent)
{
    if (agent == Agent::Claude)
        return "claude-hook";
    return "agent-hook " + std::string(info(agent).raw);
}

std::string_view configFile(Agent agent)
{
    return info(agent).configFile;
}

std::string_view productName(Agent agent)
{
    return info(agent).productName;
}
