/*
 * Pins the fixed texts tied to each agent and the list of wire prefixes built from them. The first
 * test goes from agent to text and, for the raw name, back again. The second ties the wire list to
 * the agent list, so adding an agent to one without the other fails.
 */
#include "Shared/Agent.h"
#include "Shared/Wire.h"

#include <gtest/gtest.h>

TEST(Agent, namesPrefixesAndVerbs)
{
    struct Case
    {
        Agent agent;
        const char *raw;
        const char *prefix;
        const char *verb;
        const char *file;
        const char *product;
    };
    const Case cases[] = {
        {Agent::Claude, "claude", "claude:", "claude-hook", "~/.claude/settings.json", "Claude Code"},
        {Agent::Codex, "codex", "codex:", "agent-hook codex", "~/.codex/hooks.json", "Codex"},
        {Agent::Gemini,
         "gemini",
         "gemini:",
         "agent-hook gemini",
         "~/.gemini/settings.json",
         "Gemini CLI"},
        {Agent::Cursor, "cursor", "cursor:", "agent-hook cursor", "~/.cursor/hooks.json", "Cursor"},
        {Agent::Antigravity,
         "antigravity",
         "antigravity:",
         "agent-hook antigravity",
         "~/.gemini/config/hooks.json",
         "Antigravity"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValue(c.agent), c.raw);
        EXPECT_EQ(agentNamed(c.raw), c.agent);
        EXPECT_EQ(prefix(c.agent), c.prefix);
        EXPECT_EQ(verb(c.agent), c.verb);
        EXPECT_EQ(configFile(c.agent), c.file);
        EXPECT_EQ(productName(c.agent), c.product);
    }
    // Names are matched by exact case, and an empty name is no agent.
    EXPECT_EQ(agentNamed("Claude"), std::nullopt);
    EXPECT_EQ(agentNamed(""), std::nullopt);
}

TEST(Wire, prefixesAreTheAgentsThenCmd)
{
    // An ASSERT, because the loop below indexes both lists with the same i. The extra entry is
    // cmd:, which must stay last.
    ASSERT_EQ(Wire::prefixes.size(), AllAgents.size() + 1);
    for (size_t i = 0; i < AllAgents.size(); ++i)
        EXPECT_EQ(Wire::prefixes[i], prefix(AllAgents[i]));
    EXPECT_EQ(Wire::prefixes.back(), "cmd:");

    // A prefix counts with or without text after it, but needs its colon and lower case.
    EXPECT_TRUE(Wire::hasPrefix("cmd:x"));
    EXPECT_TRUE(Wire::hasPrefix("codex:"));
    EXPECT_FALSE(Wire::hasPrefix("battery"));
    EXPECT_FALSE(Wire::hasPrefix("pid:12:1700000000"));
    EXPECT_FALSE(Wire::hasPrefix("Claude:x"));
}
