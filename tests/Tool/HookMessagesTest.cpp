/*
 * Checks how an agent's raw hook input is turned into messages for the display. The tests pass an
 * Agent and a text to hookMessages() and examine the list that comes back, where an empty list
 * means that the input is ignored. Recorded events come from files through fixture(); malformed
 * input and title cases are written inline. Between them the tests fix which events change a
 * state, which session ids are accepted, how titles are built, and that certain texts stay out of
 * the messages.
 */
#include "velmarch/HookMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

static std::string fixture(const std::string &name)
{
    std::ifstream file(std::string(VELMARCH_TEST_DATA) + "/hooks/" + name, std::ios::binary);
    // Empty input gives no messages, so without this check a missing file would look like success
    // in the rows that expect nothing. The check is not fatal: the test goes on with empty text.
    EXPECT_TRUE(file.good()) << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(HookMessages, recordedEventsOfEveryAgent)
{
    // An id is the agent's name, a colon and the session id, so sessions of different agents can't
    // collide.
    const std::string claude = "claude:1f0c9a52-6a3e-4a55-9a1b-5d3e2f7c8b10";
    const std::string codex = "codex:0199a3f2-7c1d-7e20-b1a4-3f6e2d9c8a71";
    const std::string gemini = "gemini:b3c5e1f0-24d8-4d17-9e61-0a2f4c6d8e90";
    const std::string cursor = "cursor:c2d9e7a4-51b3-4f0e-8a6c-7d1e3b5f9a20";
    const std::string antigravity = "antigravity:7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    // Titles join the product's name and the last part of the working folder.
    const std::string claudeTitle = "Claude Code · orbit";
    const std::string codexTitle = "Codex · relay";
    const std::string geminiTitle = "Gemini CLI · atlas";
    const std::string cursorTitle = "Cursor · harbor";

    struct Case
    {
        Agent agent;
        const char *file;
        // Compared as a whole, so a surplus key fails as much as a wrong value.
        std::vector<Message> expected;
    };
    // A turn can end in several ways: completion gives done, an error failed, and an interrupt or
    // abort finished. A session's end carries no state and no title, only remove with the value
    // unfinished. Subagent events keep the session's id and add agent_id; a subagent start or stop
    // without a usable agent_id gives nothing. Of the prompt events here, only the Codex one
    // carries turn_start.
    const Case cases[] = {
        {Agent::Claude,
         "claude/UserPromptSubmit.json",
         {{{"id", claude}, {"state", "running"}, {"title", claudeTitle}}}},
        {Agent::Claude,
         "claude/PostToolUse.json",
         {{{"id", claude}, {"state", "running"}, {"title", claudeTitle}}}},
        {Agent::Claude,
         "claude/Notification-permission.json",
         {{{"id", claude}, {"state", "needs-you"}, {"title", claudeTitle}}}},
        {Agent::Claude, "claude/Notification-idle.json", {}},
        {Agent::Claude, "claude/Notification-untyped-idle.json", {}},
        {Agent::Claude,
         "claude/Stop.json",
         {{{"id", claude}, {"state", "done"}, {"title", claudeTitle}}}},
        {Agent::Claude,
         "claude/StopFailure.json",
         {{{"id", claude}, {"state", "failed"}, {"title", claudeTitle}}}},
        {Agent::Claude, "claude/SessionEnd.json", {{{"id", claude}, {"remove", "unfinished"}}}},
        {Agent::Claude, "claude/PreToolUse.json", {}},
        // Claude Code's payload under another agent's verb is not that agent's event.
        {Agent::Cursor, "claude/Stop.json", {}},

        {Agent::Codex,
         "codex/UserPromptSubmit.json",
         {{{"id", codex}, {"state", "running"}, {"title", codexTitle}, {"turn_start", "1"}}}},
        {Agent::Codex,
         "codex/PostToolUse.json",
         {{{"id", codex}, {"state", "running"}, {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/PermissionRequest.json",
         {{{"id", codex}, {"state", "needs-you"}, {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/SubagentStart.json",
         {{{"id", codex},
           {"agent_id", "agent-2f4c"},
           {"state", "subagent-started"},
           {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/PostToolUse-subagent.json",
         {{{"id", codex}, {"agent_id", "agent-2f4c"}, {"state", "running"}, {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/PermissionRequest-subagent.json",
         {{{"id", codex}, {"agent_id", "agent-2f4c"}, {"state", "needs-you"}, {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/SubagentStop.json",
         {{{"id", codex},
           {"agent_id", "agent-2f4c"},
           {"state", "subagent-ended"},
           {"title", codexTitle}}}},
        {Agent::Codex, "codex/SubagentStop-no-agent.json", {}},
        {Agent::Codex,
         "codex/Stop.json",
         {{{"id", codex}, {"state", "done"}, {"title", codexTitle}}}},
        {Agent::Codex,
         "codex/Interrupt.json",
         {{{"id", codex}, {"state", "finished"}, {"title", codexTitle}}}},
        {Agent::Codex, "codex/SessionEnd.json", {{{"id", codex}, {"remove", "unfinished"}}}},
        {Agent::Codex, "codex/Stop-bad-id.json", {}},
        {Agent::Codex, "codex/SubagentStart-bad-agent.json", {}},

        {Agent::Gemini,
         "gemini/BeforeAgent.json",
         {{{"id", gemini}, {"state", "running"}, {"title", geminiTitle}}}},
        {Agent::Gemini,
         "gemini/AfterTool.json",
         {{{"id", gemini}, {"state", "running"}, {"title", geminiTitle}}}},
        {Agent::Gemini,
         "gemini/Notification.json",
         {{{"id", gemini}, {"state", "needs-you"}, {"title", geminiTitle}}}},
        {Agent::Gemini,
         "gemini/AfterAgent.json",
         {{{"id", gemini}, {"state", "done"}, {"title", geminiTitle}}}},
        {Agent::Gemini, "gemini/SessionEnd.json", {{{"id", gemini}, {"remove", "unfinished"}}}},

        {Agent::Cursor,
         "cursor/beforeSubmitPrompt.json",
         {{{"id", cursor}, {"state", "running"}, {"title", cursorTitle}}}},
        {Agent::Cursor,
         "cursor/stop-completed.json",
         {{{"id", cursor}, {"state", "done"}, {"title", cursorTitle}}}},
        {Agent::Cursor,
         "cursor/stop-error.json",
         {{{"id", cursor}, {"state", "failed"}, {"title", cursorTitle}}}},
        {Agent::Cursor,
         "cursor/stop-aborted.json",
         {{{"id", cursor}, {"state", "finished"}, {"title", cursorTitle}}}},
        {Agent::Cursor, "cursor/sessionEnd.json", {{{"id", cursor}, {"remove", "unfinished"}}}},

        {Agent::Antigravity,
         "antigravity/PreInvocation.json",
         {{{"id", antigravity}, {"state", "running"}, {"title", "Antigravity · lumen"}}}},
        {Agent::Antigravity,
         "antigravity/Stop.json",
         {{{"id", antigravity}, {"state", "done"}, {"title", "Antigravity · lumen"}}}},

        {Agent::Claude, "garbage.txt", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(hookMessages(c.agent, fixture(c.file)), c.expected);
    }
}

TEST(HookMessages, promptsAndToolInputStayOffTheDisplay)
{
    for (const char *file : {"claude/UserPromptSubmit.json", "gemini/Notification.json"}) {
        SCOPED_TRACE(file);
        // The first letter of the path picks the agent: c for Claude, anything else for Gemini. A
        // file from a third agent would need this choice extended.
        const std::vector<Message> messages = hookMessages(file[0] == 'c' ? Agent::Claude
                                                                          : Agent::Gemini,
                                                           fixture(file));
        // Fatal, because calling front() on an empty list is undefined.
        ASSERT_EQ(messages.size(), 1u);
        // Every value is searched, not only the title, so a key added to the message later is
        // covered too.
        for (const auto &[key, value] : messages.front()) {
            EXPECT_EQ(value.find("sk-live"), std::string::npos) << key;
            EXPECT_EQ(value.find("rm -rf"), std::string::npos) << key;
        }
    }
}

TEST(HookMessages, unexpectedInputGivesNothing)
{
    struct Case
    {
        const char *name;
        std::string input;
    };
    const Case cases[] = {
        {"empty", ""},
        {"a list", R"([{"hook_event_name":"Stop","session_id":"a"}])"},
        {"no session", R"({"hook_event_name":"Stop","cwd":"/x"})"},
        {"session not text", R"({"hook_event_name":"Stop","session_id":12})"},
        {"event not text", R"({"hook_event_name":["Stop"],"session_id":"a"})"},
        {"session with a newline", R"({"hook_event_name":"Stop","session_id":"a\nb"})"},
        {"session of 101 bytes",
         R"({"hook_event_name":"Stop","session_id":")" + std::string(101, 'a') + "\"}"},
        {"session not ASCII", R"({"hook_event_name":"Stop","session_id":"caf\u00e9"})"},
        {"invalid UTF-8", "{\"hook_event_name\":\"Stop\",\"session_id\":\"\xff\"}"},
        {"truncated", R"({"hook_event_name":"Stop","session_id":"a")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hookMessages(Agent::Claude, c.input).empty());
    }
}

TEST(HookMessages, titleFallsBackToTheProductName)
{
    struct Case
    {
        const char *name;
        std::string input;
        std::string title;
    };
    // The folder / has no last part, so only the product's name is left, as with no folder at all.
    // A trailing slash doesn't hide the last part: /src/orbit/ still gives orbit. The last row is
    // the counterpart of the 101-byte session above, with exactly 100 bytes.
    const Case cases[] = {
        {"no folder", R"({"hook_event_name":"Stop","session_id":"a"})", "Claude Code"},
        {"root folder", R"({"hook_event_name":"Stop","session_id":"a","cwd":"/"})", "Claude Code"},
        {"trailing slash",
         R"({"hook_event_name":"Stop","session_id":"a","cwd":"/src/orbit/"})",
         "Claude Code · orbit"},
        {"longest id",
         R"({"hook_event_name":"Stop","session_id":")" + std::string(100, 'a') + "\"}",
         "Claude Code"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Message> messages = hookMessages(Agent::Claude, c.input);
        ASSERT_EQ(messages.size(), 1u);
        // A message without a title makes at() throw, which GoogleTest reports as a failure.
        EXPECT_EQ(messages.front().at("title"), c.title);
    }
}
