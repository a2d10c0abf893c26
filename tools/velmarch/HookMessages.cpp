/*
 * Translates one hook event, given as JSON, into at most one message for the application. The
 * agent and event name together select a Kind, which decides the state; the session id becomes the
 * message's id, and the project folder goes into the title. Input that is too large, malformed,
 * not in the table or without a usable session id gives an empty list, so a caller sees no
 * difference between a broken event and one not reported.
 */
#include "velmarch/HookMessages.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

using Json = nlohmann::json;

namespace {

enum class Kind {
    Prompt,
    Working,
    NeedsYou,
    Stop,
    StopFailure,
    Interrupt,
    SubagentStart,
    SubagentStop,
    End
};

struct EventKind
{
    Agent agent;
    std::string_view event;
    Kind kind;
};

// An event counts only under its own agent: "SubagentStart" is known for Codex, and from another
// agent it yields nothing. To report a further event, add a row here; a new Kind also needs a case
// in hookMessages.
constexpr EventKind s_events[] = {
    {Agent::Claude, "UserPromptSubmit", Kind::Prompt},
    {Agent::Claude, "PostToolUse", Kind::Working},
    {Agent::Claude, "Notification", Kind::NeedsYou},
    {Agent::Claude, "Stop", Kind::Stop},
    {Agent::Claude, "StopFailure", Kind::StopFailure},
    {Agent::Claude, "SessionEnd", Kind::End},
    {Agent::Codex, "UserPromptSubmit", Kind::Prompt},
    {Agent::Codex, "PostToolUse", Kind::Working},
    {Agent::Codex, "PermissionRequest", Kind::NeedsYou},
    {Agent::Codex, "SubagentStart", Kind::SubagentStart},
    {Agent::Codex, "SubagentStop", Kind::SubagentStop},
    {Agent::Codex, "Stop", Kind::Stop},
    {Agent::Codex, "Interrupt", Kind::Interrupt},
    {Agent::Codex, "SessionEnd", Kind::End},
    {Agent::Gemini, "BeforeAgent", Kind::Prompt},
    {Agent::Gemini, "AfterTool", Kind::Working},
    {Agent::Gemini, "Notification", Kind::NeedsYou},
    {Agent::Gemini, "AfterAgent", Kind::Stop},
    {Agent::Gemini, "SessionEnd", Kind::End},
    {Agent::Cursor, "beforeSubmitPrompt", Kind::Prompt},
    {Agent::Cursor, "stop", Kind::Stop},
    {Agent::Cursor, "sessionEnd", Kind::End},
    {Agent::Antigravity, "PreInvocation", Kind::Prompt},
    {Agent::Antigravity, "Stop", Kind::Stop},
};

// Applies to the id as the agent sent it, before the prefix is added.
constexpr std::size_t s_maxIdBytes = 100;

std::optional<Kind> kindOf(Agent agent, std::string_view event)
{
    for (const EventKind &entry : s_events) {
        if (entry.agent == agent && entry.event == event)
            return entry.kind;
    }
    return std::nullopt;
}

// A missing key and a value that is not a string both read as empty. The type check has to come
// first, since get<std::string>() throws on other JSON types.
std::string text(const Json &object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return found->get<std::string>();
}

// Cursor's conversation is what its prompts and stops share.
std::string sessionId(Agent agent, const Json &event)
{
    const auto keys = agent == Agent::Cursor
                          ? std::array<std::string_view, 2>{"conversation_id", "session_id"}
                          : std::array<std::string_view, 2>{"session_id", "conversation_id"};
    // An empty first choice falls through to the second key, so either name is enough.
    for (std::string_view key : keys) {
        std::string id = text(event, key);
        if (!id.empty())
            return id;
    }
    return {};
}

// Only the last folder name is kept: "/home/me/app/" gives "app". Without a "cwd" the first
// workspace root is used. The root folder "/" is trimmed to nothing, and the title then holds the
// product name alone.
std::string projectFolder(const Json &event)
{
    std::string path = text(event, "cwd");
    if (path.empty()) {
        const auto roots = event.find("workspace_roots");
        if (roots != event.end() && roots->is_array() && !roots->empty()
            && roots->front().is_string())
            path = roots->front().get<std::string>();
    }
    while (path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Claude Code also notifies when it has sat idle after finishing a turn and
// when a login succeeds; neither needs the user, and the turn is already done.
bool needsUser(Agent agent, const Json &event)
{
    if (agent != Agent::Claude)
        return true;
    // The type decides when there is one; the message's wording is searched only for events that
    // carry no type.
    const std::string type = text(event, "notification_type");
    if (!type.empty())
        return type != "idle_prompt" && type != "auth_success";
    return text(event, "message").find("waiting for your input") == std::string::npos;
}

// Cursor tells how the agent loop ended.
std::string_view stopState(const Json &event)
{
    const std::string status = text(event, "status");
    if (status == "error")
        return "failed";
    // A turn that was broken off is neither a failure nor done, the same state an Interrupt gives.
    // A missing or unknown status counts as done.
    if (status == "aborted")
        return "finished";
    return "done";
}

// A session or subagent id the application accepts: 1 to 100 bytes of
// printable ASCII without spaces.
bool isSessionId(std::string_view id)
{
    if (id.empty() || id.size() > s_maxIdBytes)
        return false;
    for (char c : id) {
        // Bytes above 127 fail whether char is signed or not: as negative values they lie below
        // the space, as positive ones above '~'.
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

std::string hookTitle(Agent agent, std::string_view folder)
{
    std::string title(productName(agent));
    if (!folder.empty()) {
        title += " · ";
        title += folder;
    }
    return title;
}

} // namespace

std::vector<Message> hookMessages(Agent agent, std::string_view input)
{
    if (input.size() > MaxHookInput)
        return {};
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    const Json event = Json::parse(input, nullptr, false);
    if (event.is_discarded() || !event.is_object())
        return {};
    const std::optional<Kind> kind = kindOf(agent, text(event, "hook_event_name"));
    const std::string session = sessionId(agent, event);
    // Past this point the kind is known to be set, so it can be dereferenced below.
    if (!kind || !isSessionId(session))
        return {};

    const std::string id = prefix(agent) + session;
    // The end of a session sends no title or state, only the request to remove what is unfinished
    // under this id. It returns before the subagent id is looked at.
    if (kind == Kind::End)
        return {{{"id", id}, {"remove", "unfinished"}}};

    Message message{{"id", id}, {"title", hookTitle(agent, projectFolder(event))}};
    // Codex reports its subagents apart from the session; their events carry an agent id.
    const std::string subagent = agent == Agent::Codex ? text(event, "agent_id") : std::string();
    const bool fromSubagent = !subagent.empty();
    // A malformed subagent id drops the whole event; sent without the id, it would pass for the
    // session's own.
    if (fromSubagent && !isSessionId(subagent))
        return {};

    switch (*kind) {
    case Kind::Prompt:
        message["state"] = "running";
        // Only Codex prompts carry this mark, which sets them apart from the "running" that a tool
        // use sends.
        if (agent == Agent::Codex)
            message["turn_start"] = "1";
        break;
    case Kind::Working:
        message["state"] = "running";
        break;
    case Kind::NeedsYou:
        if (!needsUser(agent, event))
            return {};
        message["state"] = "needs-you";
        break;
    case Kind::Stop:
        message["state"] = agent == Agent::Cursor ? stopState(event) : "done";
        break;
    case Kind::StopFailure:
        message["state"] = "failed";
        break;
    case Kind::Interrupt:
        message["state"] = "finished";
        break;
    case Kind::SubagentStart:
    case Kind::SubagentStop:
        // Without an agent id there is no telling which subagent started or ended, so nothing is
        // sent.
        if (!fromSubagent)
            return {};
        message["state"] = *kind == Kind::SubagentStart ? "subagent-started" : "subagent-ended";
        break;
    // Not reached, as End has returned above; the case keeps the switch complete.
    case Kind::End:
        break;
    }
    // Prompt, Stop, StopFailure and Interrupt leave the agent id out even when the event has one,
    // so their state is reported under the session id alone.
    const bool subagentEvent = *kind == Kind::Working || *kind == Kind::NeedsYou
                               || *kind == Kind::SubagentStart || *kind == Kind::SubagentStop;
    if (fromSubagent && subagentEvent)
        message["agent_id"] = subagent;
    return {message};
}
