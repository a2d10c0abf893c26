/*
 * Drives the command line tool from its arguments to its exit status, output and messages, with a
 * recording fake in place of the operating system. Each case sets what the fake answers, calls
 * runTool, then compares what the fake recorded with what the user would see. The verbs differ in
 * how they treat trouble: run passes on the command's own status, status reports a failed
 * delivery, and hooks exit with 0 whatever happens. The last test holds the manual page against
 * the options and exit codes the tool really gives.
 */
#include "velmarch/Tool.h"

#include "Shared/Agent.h"
#include "velmarch/System.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Stands in for the system: the first fields are answers a test sets before the run, the later
// ones record what the tool asked for. A fresh one is needed for each run whose records are
// compared, as nothing resets them.
class FakeSystem final : public System
{
public:
    std::string input;
    Delivery delivery = Delivery::Answered;
    Spawned outcome;
    // The three values come back as the app, tty and ttyInode fields of the expected messages.
    Host where{"/usr/bin/xterm", "pts/4", 99};

    std::vector<Message> sent;
    std::vector<Wait> waits;
    std::vector<std::vector<std::string>> spawned;
    int inputReads = 0;
    std::optional<std::chrono::milliseconds> finishTime;

    void finishWithin(std::chrono::milliseconds time) override
    {
        // A limit set after the first read or delivered message is not recorded, so an empty
        // finishTime means it was set too late or not at all.
        if (inputReads == 0 && sent.empty())
            finishTime = time;
    }
    std::string readInput() override
    {
        ++inputReads;
        return input;
    }
    Delivery send(const Message &message, Wait wait) override
    {
        // Every attempt counts as a wait, but only a message that reached the application counts
        // as sent. An unanswered one did reach it; without a bus or an application nothing did.
        waits.push_back(wait);
        if (delivery == Delivery::Answered || delivery == Delivery::Unanswered)
            sent.push_back(message);
        return delivery;
    }
    Spawned spawn(std::span<const std::string> words) override
    {
        // The words are copied because the span only borrows them from the caller.
        spawned.emplace_back(words.begin(), words.end());
        return outcome;
    }
    Host host() override { return where; }
    // The two keys differ so that a test can tell which process a job was named after: run uses
    // the tool's own key, status the parent's.
    std::string ownJobKey() override { return "500:1797390000"; }
    std::string parentJobKey() override { return "400:1797380000"; }
    std::string workingFolder() override { return "orbit"; }
};

struct Outcome
{
    int code = 0;
    std::string out;
    std::string err;
};

// Both streams are captured apart, so a test can tell an error from ordinary output.
Outcome runTool(std::vector<std::string_view> args, FakeSystem &system)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = Tool::run(args, out, err, system);
    return {code, out.str(), err.str()};
}

Message runMessage(const char *state)
{
    // The id is "cmd:" and the fake's own job key, the detail its working folder. Both messages of
    // a run share all but the state, so the second updates the first one's job.
    return {{"id", "cmd:500:1797390000"},
            {"state", state},
            {"title", "make check"},
            {"detail", "orbit"},
            {"app", "/usr/bin/xterm"},
            {"tty", "pts/4"},
            {"ttyInode", "99"}};
}

} // namespace

TEST(Tool, runReportsTheCommandAndPassesItsStatusThrough)
{
    struct Case
    {
        const char *name;
        Spawned outcome;
        int code;
        const char *finalState;
    };
    // Each outcome is the exit status, then the error number from starting the command. A command
    // ended by signal 2 is reported as 128 + 2 = 130, and any status but 0 makes the final state
    // "failed".
    const Case cases[] = {
        {"success", {0, 0}, 0, "done"},
        {"failure", {3, 0}, 3, "failed"},
        {"killed by SIGINT", {128 + 2, 0}, 130, "failed"},
        {"not startable", {127, ENOENT}, 127, "failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.outcome = c.outcome;
        const Outcome result = runTool({"run", "--", "make", "check"}, system);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, "");
        ASSERT_EQ(system.spawned.size(), 1u);
        EXPECT_EQ(system.spawned.front(), (std::vector<std::string>{"make", "check"}));
        // Comparing the whole list also fixes the order and rules out further messages.
        EXPECT_EQ(system.sent,
                  (std::vector<Message>{runMessage("running"), runMessage(c.finalState)}));
        if (c.outcome.error)
            EXPECT_NE(result.err.find("make: No such file or directory"), std::string::npos);
        else
            EXPECT_EQ(result.err, "");
    }
}

TEST(Tool, runStillRunsWhenNothingListens)
{
    struct Case
    {
        const char *name;
        Delivery delivery;
        const char *said;
    };
    const Case cases[] = {
        {"no bus", Delivery::NoBus, "session bus"},
        {"no application", Delivery::NoApplication, "Velmarch isn't running"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.delivery = c.delivery;
        // A status other than 0 or 1 shows that the code comes from the command and not from the
        // failed delivery.
        system.outcome = {4, 0};
        const Outcome result = runTool({"run", "--", "false"}, system);
        EXPECT_EQ(result.code, 4);
        EXPECT_EQ(system.spawned.size(), 1u);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The first and last match are the same one only if the text occurs once, though both the
        // start and the end of the command have a message to deliver.
        EXPECT_EQ(result.err.find(c.said), result.err.rfind(c.said)) << "said once";
    }
}

TEST(Tool, statusShowsAndRemovesTheShellsJob)
{
    struct Case
    {
        const char *name;
        std::vector<std::string_view> args;
        Message expected;
    };
    // The id holds the parent's key, 400, because the shell outlives the tool: a later status call
    // finds the same job and can change or remove it. A removal carries nothing but the id and the
    // remove field.
    const Case cases[] = {
        {"words joined",
         {"status", "deploying", "staging"},
         {{"id", "cmd:400:1797380000"},
          {"state", "running"},
          {"title", "deploying staging"},
          {"app", "/usr/bin/xterm"},
          {"tty", "pts/4"},
          {"ttyInode", "99"}}},
        {"empty text removes", {"status", ""}, {{"id", "cmd:400:1797380000"}, {"remove", "1"}}},
        {"no text removes", {"status"}, {{"id", "cmd:400:1797380000"}, {"remove", "1"}}},
        {"blank text removes", {"status", "  "}, {{"id", "cmd:400:1797380000"}, {"remove", "1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        const Outcome result = runTool(c.args, system);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(system.sent, std::vector<Message>{c.expected});
    }
}

TEST(Tool, userVerbsExplainWhatIsWrong)
{
    struct Case
    {
        const char *name;
        std::vector<std::string_view> args;
        Delivery delivery;
        int code;
        const char *errorText;
    };
    // Wrong usage gives 2, a status that could not be delivered gives 1, so scripts can tell them
    // apart.
    const Case cases[] = {
        {"nothing", {}, Delivery::Answered, 2, "usage:"},
        {"unknown verb", {"frobnicate"}, Delivery::Answered, 2, "unknown command frobnicate"},
        {"run without a command", {"run", "--"}, Delivery::Answered, 2, "run needs a command"},
        {"run with an unknown option",
         {"run", "-x", "make"},
         Delivery::Answered,
         2,
         "unknown option -x"},
        {"status without a bus", {"status", "hi"}, Delivery::NoBus, 1, "session bus"},
        {"status without the application",
         {"status", "hi"},
         Delivery::NoApplication,
         1,
         "Velmarch isn't running"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.delivery = c.delivery;
        const Outcome result = runTool(c.args, system);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.errorText), std::string::npos) << result.err;
        EXPECT_TRUE(system.spawned.empty());
        // This holds for the two delivery failures as well, since the fake records a message as
        // sent only when it reaches the application.
        EXPECT_TRUE(system.sent.empty());
    }
}

TEST(Tool, helpAndVersionGoToStandardOutput)
{
    FakeSystem system;
    const Outcome result = runTool({"--help"}, system);
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("velmarch run -- <command…>"), std::string::npos);
    EXPECT_NE(result.out.find("velmarch status <text>"), std::string::npos);
    EXPECT_EQ(result.err, "");

    const Outcome version = runTool({"--version"}, system);
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("velmarch ")) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_EQ(version.err, "");
    // One fake serves both calls, so this covers help and version together.
    EXPECT_TRUE(system.sent.empty());
}

// A hook is run by an agent, so each kind of trouble, from a missing bus to unreadable input, must
// end with status 0 and nothing on standard output. Only an unanswered last state is mentioned, on
// standard error.
TEST(Tool, hooksAreQuietAndNeverFail)
{
    const std::string stop = R"({"hook_event_name":"Stop","session_id":"s1","cwd":"/src/orbit"})";
    struct Case
    {
        const char *name;
        std::vector<std::string_view> args;
        std::string input;
        Delivery delivery;
        std::vector<Message> sent;
        std::string_view said = {};
    };
    // The title takes only the last folder of the hook's cwd: "/src/orbit" becomes "orbit".
    const Message done{{"id", "claude:s1"},
                       {"state", "done"},
                       {"title", "Claude Code · orbit"},
                       {"app", "/usr/bin/xterm"},
                       {"tty", "pts/4"},
                       {"ttyInode", "99"}};
    // The same Stop input goes to different agents: under claude-hook it is a finished job, while
    // for cursor the event name is not a known one and nothing is sent.
    const Case cases[] = {
        {"a stop", {"claude-hook"}, stop, Delivery::Answered, {done}},
        {"an unanswered stop",
         {"claude-hook"},
         stop,
         Delivery::Unanswered,
         {done},
         "velmarch: Velmarch did not answer in time, so the agent's last state may not be shown\n"},
        {"another agent's event name", {"agent-hook", "cursor"}, stop, Delivery::Answered, {}},
        {"no bus", {"claude-hook"}, stop, Delivery::NoBus, {}},
        {"no application", {"claude-hook"}, stop, Delivery::NoApplication, {}},
        {"garbage", {"claude-hook"}, "\x01\xff{{", Delivery::Answered, {}},
        {"unknown agent", {"agent-hook", "clippy"}, stop, Delivery::Answered, {}},
        {"agent missing", {"agent-hook"}, stop, Delivery::Answered, {}},
        {"session end carries no host",
         {"claude-hook"},
         R"({"hook_event_name":"SessionEnd","session_id":"s1"})",
         Delivery::Answered,
         {{{"id", "claude:s1"}, {"remove", "unfinished"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.input = c.input;
        system.delivery = c.delivery;
        const Outcome result = runTool(c.args, system);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.said);
        // The count is 1 even for an unknown or missing agent, so input must be read before the
        // arguments can end the run.
        EXPECT_EQ(system.inputReads, 1) << "standard input is always drained";
        EXPECT_EQ(system.sent, c.sent);
    }
}

TEST(Tool, aJobsLastStateWaitsForItsAnswerAndSaysWhenThereIsNone)
{
    const std::string prompt = R"({"hook_event_name":"UserPromptSubmit","session_id":"s1"})";
    const std::string stop = R"({"hook_event_name":"Stop","session_id":"s1"})";
    const std::string end = R"({"hook_event_name":"SessionEnd","session_id":"s1"})";
    struct Case
    {
        const char *name;
        std::vector<std::string_view> args;
        std::string input;
        std::vector<Wait> waits;
        int code;
        const char *said; // on standard error when nothing answers
    };
    // A start or an agent at work gets a brief wait, since a later message will replace it. The
    // last state has no successor, so it waits for the end and a missing answer is worth telling.
    const Case cases[] = {
        {"a command's start, then its end",
         {"run", "--", "make"},
         "",
         {Wait::Briefly, Wait::ForTheEnd},
         0,
         "so the command's end may not be shown"},
        {"a status", {"status", "deploying"}, "", {Wait::ForTheEnd}, 0, "so the status may not"},
        {"an agent at work", {"claude-hook"}, prompt, {Wait::Briefly}, 0, nullptr},
        {"an agent that stopped", {"claude-hook"}, stop, {Wait::ForTheEnd}, 0, "last state"},
        {"an agent's session that ended", {"claude-hook"}, end, {Wait::ForTheEnd}, 0, "last state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both deliveries must give the same waits and exit code; only the text on standard error
        // may differ.
        for (const Delivery delivery : {Delivery::Answered, Delivery::Unanswered}) {
            FakeSystem system;
            system.input = c.input;
            system.delivery = delivery;
            const Outcome result = runTool(c.args, system);
            EXPECT_EQ(result.code, c.code) << "an answer that is late fails nothing";
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(system.waits, c.waits);
            // Set before anything is read or sent, with room for the tool's start.
            if (c.args.front().ends_with("-hook")) {
                ASSERT_TRUE(system.finishTime) << "a hook finishes before its agent kills it";
                // The limit may take at most two thirds of the shortest time an agent allows: of
                // 3000 ms, for example, 2000 at most. Multiplying both sides avoids a rounding
                // division.
                EXPECT_LE(*system.finishTime * 3, shortestHookLimit() * 2);
            } else {
                EXPECT_FALSE(system.finishTime) << "the user's own commands wait longer";
            }
            if (delivery == Delivery::Unanswered && c.said) {
                EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
                // A run has two unanswered messages here, but only the one for its end is
                // reported.
                EXPECT_EQ(result.err.find("velmarch:"), result.err.rfind("velmarch:")) << "once";
            } else {
                EXPECT_EQ(result.err, "");
            }
        }
    }
}

// Whether the text holds the number as a whole word.
static bool namesNumber(const std::string &text, int number)
{
    // Looking for 1 in "127 or 1", the match at 0 is refused because a 2 follows; the search goes
    // on from the next character and accepts the match at 7.
    const std::string digits = std::to_string(number);
    for (std::size_t at = text.find(digits); at != std::string::npos;
         at = text.find(digits, at + 1)) {
        const auto isDigit = [&](std::size_t i) {
            // An index past the end counts as no digit, so a number may close the text. The cast
            // is needed because isdigit takes no negative char values.
            return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
        };
        // The test for 0 must come first, as at - 1 would wrap around there.
        if ((at == 0 || !isDigit(at - 1)) && !isDigit(at + digits.size()))
            return true;
    }
    return false;
}

// Keeps the page in step with the tool: each exit code a case produces must stand in the exit
// status section.
TEST(Tool, theManualPageShowsEveryOptionAndExitStatus)
{
    std::ifstream file(std::string(VELMARCH_TEST_DATA) + "/../../resources/package/velmarch.1");
    ASSERT_TRUE(file);
    std::stringstream read;
    read << file.rdbuf();
    const std::string page = read.str();
    const std::size_t exitStatus = page.find(".SH EXIT STATUS");
    ASSERT_NE(exitStatus, std::string::npos);
    // The search for the next heading starts one character on, or it would find this one again. If
    // no heading follows, the length is larger than what is left and substr stops at the end of
    // the page.
    const std::string statuses = page.substr(exitStatus,
                                             page.find(".SH ", exitStatus + 1) - exitStatus);

    struct Case
    {
        const char *name;
        std::vector<std::string_view> args;
        Delivery delivery;
        int startError;
        const char *option; // as the page writes it
    };
    // The page writes a hyphen as \-, hence the doubled backslashes. The space after "\-h" keeps
    // the short option from matching inside "\-\-help".
    const Case cases[] = {
        {"help", {"--help"}, Delivery::Answered, 0, "\\-\\-help"},
        {"short help", {"-h"}, Delivery::Answered, 0, "\\-h "},
        {"version", {"--version"}, Delivery::Answered, 0, "\\-\\-version"},
        {"a status with Velmarch not running", {"status", "x"}, Delivery::NoApplication, 0, nullptr},
        {"a status without a bus", {"status", "x"}, Delivery::NoBus, 0, nullptr},
        {"an unknown command", {"frobnicate"}, Delivery::Answered, 0, nullptr},
        {"a command that cannot start", {"run", "--", "nope"}, Delivery::Answered, ENOENT, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.delivery = c.delivery;
        system.outcome.error = c.startError;
        const int code = runTool(c.args, system).code;
        if (c.option) {
            EXPECT_NE(page.find(c.option), std::string::npos) << c.option;
        }
        // The search covers only that section, so a number elsewhere on the page does not count.
        EXPECT_TRUE(namesNumber(statuses, code)) << code;
    }
}
