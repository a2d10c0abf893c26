#include "velmarch/Tool.h"

#include "Shared/Agent.h"
#include "velmarch/CommandTitle.h"
#include "velmarch/HookMessages.h"
#include "velmarch/LinuxSystem.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace Tool {

static constexpr std::string_view s_help
    = "usage: velmarch run -- <command…>   run a command and show it on the desk display\n"
      "       velmarch status <text>         show a status for this shell; no text removes it\n"
      "       velmarch --help                show this help\n"
      "       velmarch --version             show the version\n";

static constexpr int s_usageError = 2;
// The status shells use for a command not found; here it covers every start error, a refused
// permission included.
static constexpr int s_notStarted = 127;

static int usage(std::ostream &err, std::string_view problem)
{
    err << "velmarch: " << problem << '\n' << s_help;
    return s_usageError;
}

// A job's last state: nothing sent after it would mend its loss.
static bool isLast(const Message &message)
{
    // Only the key's presence counts, not its value.
    if (message.contains("remove"))
        return true;
    const auto state = message.find("state");
    return state != message.end()
           && (state->second == "done" || state->second == "failed" || state->second == "finished");
}

static void sayUnanswered(std::ostream &err, std::string_view what)
{
    err << "velmarch: Velmarch did not answer in time, so " << what << " may not be shown\n";
}

// Half the shortest time an agent gives its hook: the rest is for starting
// the tool on a loaded machine.
static constexpr std::chrono::milliseconds s_hookTime = shortestHookLimit() / 2;

// Hooks run on every agent event: they never fail and never print to
// standard output, which some agents read.
static int hook(std::optional<Agent> agent, std::ostream &err, System &system)
{
    // Must come before readInput, because the limit covers the reading as well as the sends.
    system.finishWithin(s_hookTime);
    if (agent)
        system.prepare();
    // Read even for an unknown agent, so that one writing to the pipe doesn't find it closed
    // early.
    const std::string input = system.readInput();
    if (!agent)
        return 0;
    std::vector<Message> messages = hookMessages(*agent, input);
    if (messages.empty())
        return 0;
    const Host host = system.host();
    for (Message &message : messages) {
        if (!message.contains("remove"))
            host.addTo(message);
        const Wait wait = isLast(message) ? Wait::ForTheEnd : Wait::Briefly;
        const Delivery delivery = system.send(message, wait);
        // Either result ends the loop, so the remaining messages are dropped silently. Unanswered
        // doesn't: the next message is still tried.
        if (delivery == Delivery::NoBus || delivery == Delivery::NoApplication)
            break;
        if (delivery == Delivery::Unanswered && wait == Wait::ForTheEnd)
            sayUnanswered(err, "the agent's last state");
    }
    return 0;
}

static int runCommand(std::span<const std::string_view> args, std::ostream &err, System &system)
{
    // Drops one leading "--" only. Options after the first word belong to the command, so "run ls
    // -l" needs no "--".
    if (!args.empty() && args.front() == "--")
        args = args.subspan(1);
    else if (!args.empty() && args.front().starts_with('-'))
        return usage(err, "unknown option " + std::string(args.front()) + " for run");
    if (args.empty())
        return usage(err, "run needs a command after --");
    const std::vector<std::string> words(args.begin(), args.end());

    system.prepare();
    const std::string key = system.ownJobKey();
    Message message{{"id", "cmd:" + key}, {"state", "running"}, {"title", commandTitle(words)}};
    const std::string folder = system.workingFolder();
    if (!folder.empty())
        message["detail"] = folder;
    system.host().addTo(message);
    // Without a key the id would be a bare "cmd:", the same for every such command, so nothing is
    // sent.
    const Delivery delivery = key.empty() ? Delivery::NoBus : system.send(message, Wait::Briefly);
    if (delivery == Delivery::NoBus)
        err << "velmarch: the session bus isn't reachable, so this command won't be shown\n";
    else if (delivery == Delivery::NoApplication)
        err << "velmarch: Velmarch isn't running, so this command won't be shown\n";
    // Unanswered counts too: the start may have arrived, and without an end the job could stay
    // shown as running.
    const bool reported = delivery == Delivery::Answered || delivery == Delivery::Unanswered;

    const Spawned spawned = system.spawn(words);
    int status = spawned.status;
    if (spawned.error != 0) {
        err << "velmarch: " << words.front() << ": " << std::strerror(spawned.error) << '\n';
        // Set before the state is chosen below, so a command that never started is reported as
        // failed.
        status = s_notStarted;
    }
    if (reported) {
        // Id, title and detail stay as sent at the start. A command ended by signal 15 has status
        // 143, hence "failed".
        message["state"] = status == 0 ? "done" : "failed";
        if (system.send(message, Wait::ForTheEnd) == Delivery::Unanswered)
            sayUnanswered(err, "the command's end");
    }
    return status;
}

static int status(std::span<const std::string_view> args, std::ostream &err, System &system)
{
    std::string text;
    for (std::string_view word : args) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    // True for no words as well as for whitespace alone, so both "status" and "status ' '" remove
    // the entry.
    const bool blank = text.find_first_not_of(" \t\n") == std::string::npos;
    system.prepare();
    // The parent's key, since this process ends at once: later calls from the same shell get the
    // same id and so address the same entry.
    const std::string key = system.parentJobKey();
    if (key.empty()) {
        err << "velmarch: can't tell which shell called, so the status isn't shown\n";
        return 1;
    }
    Message message{{"id", "cmd:" + key}};
    if (blank) {
        message["remove"] = "1";
    } else {
        message["state"] = "running";
        message["title"] = text;
        system.host().addTo(message);
    }
    // Nothing follows a status but the next one the user sets.
    switch (system.send(message, Wait::ForTheEnd)) {
    case Delivery::NoBus:
        err << "velmarch: the session bus isn't reachable, so the status isn't shown\n";
        return 1;
    case Delivery::NoApplication:
        err << "velmarch: Velmarch isn't running, so the status isn't shown\n";
        return 1;
    // Still exits with 0, because the status may have arrived.
    case Delivery::Unanswered:
        sayUnanswered(err, "the status");
        break;
    case Delivery::Answered:
        break;
    }
    return 0;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err, System &system)
{
    if (args.empty())
        return usage(err, "a command is missing");
    const std::string_view verb = args.front();
    const std::span<const std::string_view> rest = args.subspan(1);
    if (verb == "--help" || verb == "-h") {
        out << s_help;
        return 0;
    }
    if (verb == "--version") {
        out << "velmarch " VELMARCH_VERSION "\n";
        return 0;
    }
    if (verb == "claude-hook")
        return hook(Agent::Claude, err, system);
    // A missing or unknown agent name goes to hook as no agent and exits with 0, not with a usage
    // error.
    if (verb == "agent-hook")
        return hook(rest.empty() ? std::nullopt : agentNamed(rest.front()), err, system);
    if (verb == "run")
        return runCommand(rest, err, system);
    if (verb == "status")
        return status(rest, err, system);
    return usage(err, "unknown command " + std::string(verb));
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err)
{
    LinuxSystem system;
    return run(args, out, err, system);
}

} // namespace Tool
