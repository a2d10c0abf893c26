/*
 * Checks the shape of the messages put on the session bus, and how the sender and the command-line
 * tool behave when the bus or the application is missing, slow or silent. Some tests call BusSink
 * directly; others run the staged tool through runTool() and judge its exit status and output.
 * Where a real bus is needed, a PrivateBus comes first, and its empty address means there is no
 * daemon to test with. A Receiver then takes the application's name on that bus, and its thread
 * passes command calls to the test through a locked queue. The bus is declared before the Receiver
 * so that it outlives it.
 */
#include "velmarch/BusSink.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const std::string s_tool = std::string(VELMARCH_STAGE_DIR) + "/libexec/velmarch/velmarch";

// Recurses into the first argument and copies its entries one by one. A message without arguments,
// or with something other than an array first, gives an empty result. Entry types aren't checked,
// so keys and values must be strings, as in the signature a{ss}.
Message dictionaryOf(DBusMessage *message)
{
    Message result;
    DBusMessageIter args;
    DBusMessageIter dict;
    if (!dbus_message_iter_init(message, &args)
        || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return result;
    dbus_message_iter_recurse(&args, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        dbus_message_iter_recurse(&dict, &entry);
        const char *key = nullptr;
        const char *value = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_get_basic(&entry, &value);
        // libdbus hands out pointers into the message itself. The assignment copies the text, so
        // the result stays valid after the caller drops the message.
        result[key] = value;
        dbus_message_iter_next(&dict);
    }
    return result;
}

// What a run of the tool left behind. The status stays -1 when the tool could not be started or
// was ended by a signal, so neither can be mistaken for an exit code.
struct Finished
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the staged tool with stdin from a file, on the given bus or with none.
Finished runTool(const std::vector<std::string> &args,
                 const std::string &stdinFile,
                 const std::string &busAddress)
{
    // mkstemp() writes the final name into these arrays, so they can't be const. Files rather than
    // pipes let the child write a lot while the parent only waits; a full pipe would block both.
    char outPath[] = "/tmp/velmarch-tool-out-XXXXXX";
    char errPath[] = "/tmp/velmarch-tool-err-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    const int errFd = ::mkstemp(errPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);

    // The environment is passed on without the two variables that can lead to a session bus. An
    // empty busAddress therefore leaves the tool with no bus, not with that of the user running
    // the tests.
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("DBUS_SESSION_BUS_ADDRESS=")
            || variable.starts_with("XDG_RUNTIME_DIR="))
            continue;
        environment.emplace_back(variable);
    }
    if (!busAddress.empty())
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
    // The pointers go into the strings' own storage, so they are taken only once the list is
    // complete; a later push_back could move the strings and leave them dangling.
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{s_tool};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Finished finished;
    pid_t child = 0;
    if (::posix_spawn(&child, s_tool.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A tool that itself died of SIGTERM gives -1, while one that exits with 128 + 15 gives
        // 143. The signal tests depend on that difference.
        finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    for (auto [path, text] :
         {std::pair{outPath, &finished.out}, std::pair{errPath, &finished.err}}) {
        std::ifstream file(path);
        std::stringstream content;
        content << file.rdbuf();
        *text = content.str();
        ::unlink(path);
    }
    return finished;
}

// A session bus of the test's own: tests run in parallel, and only one of
// them can own the application's name on a shared bus.
class PrivateBus
{
public:
    // Starts the daemon and waits for the address it prints on its standard output, which the pipe
    // carries here. A failure to start leaves the address empty.
    PrivateBus()
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        char *argv[] = {const_cast<char *>("dbus-daemon"),
                        const_cast<char *>("--session"),
                        const_cast<char *>("--nofork"),
                        const_cast<char *>("--nopidfile"),
                        const_cast<char *>("--print-address=1"),
                        nullptr};
        if (::posix_spawnp(&m_daemon, "dbus-daemon", &actions, nullptr, argv, environ) != 0)
            m_daemon = 0;
        // The parent must drop its own write end before reading. While that was open, a daemon
        // that died without printing would never bring the read below to an end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        char buffer[512];
        ssize_t count = 0;
        // One read may return only part of the line, so pieces are joined until the newline that
        // ends the address. End of file or an error stops the loop too.
        while (m_daemon && !m_address.ends_with('\n')
               && (count = ::read(pipe[0], buffer, sizeof buffer)) > 0)
            m_address.append(buffer, static_cast<std::size_t>(count));
        ::close(pipe[0]);
        while (m_address.ends_with('\n'))
            m_address.pop_back();
    }
    ~PrivateBus()
    {
        // Zero stands for no daemon. Passing it to kill() would send SIGTERM to the test's whole
        // process group.
        if (!m_daemon)
            return;
        ::kill(m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
    const std::string &address() const { return m_address; }

private:
    pid_t m_daemon = 0;
    std::string m_address;
};

// One command call as the application saw it.
struct Call
{
    Message fields;
    std::string signature;
    bool noReply = false;
    bool autoStart = false;
};

// A stand-in for the application: owns the name, answers command calls as
// the application does, and collects them. Answering runs on a thread of
// its own, as the tool waits for it.
class Receiver
{
public:
    // Whether a call is replied to at once, after 600 ms or not at all. It is recorded in all
    // three cases.
    enum class Answers { Yes, Late, No };

    // Opens a connection, registers it with the bus and claims the name, in that order. A step
    // that fails leaves ownsName() false and no thread running, so tests check ownsName() before
    // they send.
    explicit Receiver(const std::string &address, Answers answers = Answers::Yes)
        : m_answers(answers)
    {
        DBusError error;
        dbus_error_init(&error);
        m_connection = dbus_connection_open_private(address.c_str(), &error);
        dbus_error_free(&error);
        if (!m_connection)
            return;
        dbus_error_init(&error);
        const bool registered = dbus_bus_register(m_connection, &error);
        dbus_error_free(&error);
        if (!registered)
            return;
        dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
        dbus_error_init(&error);
        // Without queueing, a name that is already taken is refused at once. An error returns -1
        // and fails the same comparison below.
        const int reply = dbus_bus_request_name(m_connection,
                                                "com.velmarch.Velmarch",
                                                DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                                &error);
        dbus_error_free(&error);
        m_owner = reply == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        if (m_owner)
            m_thread = std::thread([this] { serve(); });
    }
    ~Receiver()
    {
        // The thread must be gone before the connection is closed under it. It sees the flag after
        // its current wait of up to 20 ms, or after the pause of a late answer.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (!m_connection)
            return;
        // A private connection has to be closed before its last reference goes. The bus then frees
        // the name, so another Receiver on the same bus can take it.
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }
    bool ownsName() const { return m_owner; }

    // The next command call; waiting ends after a generous deadline so a
    // broken tool fails the test instead of hanging it.
    std::optional<Call> next(std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The predicate is also tested before waiting, so a call that came earlier is found at
        // once, and a spurious wakeup changes nothing.
        if (!m_arrived.wait_for(lock, deadline, [this] { return !m_calls.empty(); }))
            return std::nullopt;
        Call call = std::move(m_calls.front());
        m_calls.pop_front();
        return call;
    }
    // The states of the next `count` calls; fewer when the calls stop coming.
    std::vector<std::string> states(int count)
    {
        std::vector<std::string> result;
        for (int i = 0; i < count; ++i) {
            const std::optional<Call> call = next();
            if (!call)
                break;
            const auto state = call->fields.find("state");
            result.push_back(state == call->fields.end() ? std::string() : state->second);
        }
        return result;
    }
    // Whatever arrived so far, without waiting.
    int pending()
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_calls.size());
    }

private:
    void serve()
    {
        // Waits up to 20 ms for traffic, which bounds how long m_stop goes unseen here. It returns
        // false once the connection is lost, and that ends the thread too.
        while (!m_stop && dbus_connection_read_write(m_connection, 20)) {
            // One read can bring in several messages, so the queue is emptied before the next
            // wait. Messages other than command calls, such as the bus's own signals, are dropped.
            while (DBusMessage *message = dbus_connection_pop_message(m_connection)) {
                if (dbus_message_is_method_call(message, "com.velmarch", "command")) {
                    if (m_answers == Answers::Late)
                        std::this_thread::sleep_for(std::chrono::milliseconds(600));
                    if (m_answers != Answers::No && !dbus_message_get_no_reply(message)) {
                        DBusMessage *reply = dbus_message_new_method_return(message);
                        dbus_connection_send(m_connection, reply, nullptr);
                        dbus_message_unref(reply);
                    }
                    // The reply may already be on its way when the call is queued, so the tool can
                    // finish first. An expected call is therefore fetched with next(), which
                    // waits.
                    std::lock_guard lock(m_mutex);
                    m_calls.push_back({dictionaryOf(message),
                                       dbus_message_get_signature(message),
                                       bool(dbus_message_get_no_reply(message)),
                                       bool(dbus_message_get_auto_start(message))});
                    m_arrived.notify_all();
                }
                dbus_message_unref(message);
            }
        }
    }

    Answers m_answers;
    DBusConnection *m_connection = nullptr;
    bool m_owner = false;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Call> m_calls;
    std::thread m_thread;
};

} // namespace

TEST(BusSink, commandCallShape)
{
    DBusMessage *call = BusSink::commandCall({{"id", "cmd:1:2"}, {"title", "make"}});
    ASSERT_NE(call, nullptr);
    EXPECT_STREQ(dbus_message_get_destination(call), "com.velmarch.Velmarch");
    EXPECT_STREQ(dbus_message_get_path(call), "/com/velmarch/Velmarch");
    EXPECT_STREQ(dbus_message_get_interface(call), "com.velmarch");
    EXPECT_STREQ(dbus_message_get_member(call), "command");
    EXPECT_STREQ(dbus_message_get_signature(call), "a{ss}");
    EXPECT_FALSE(dbus_message_get_no_reply(call)) << "the application's answer is awaited";
    // The bus must not try to start a service when nobody owns the name.
    EXPECT_FALSE(dbus_message_get_auto_start(call));
    EXPECT_EQ(dictionaryOf(call), (Message{{"id", "cmd:1:2"}, {"title", "make"}}));
    dbus_message_unref(call);
}

TEST(BusSink, textThatIsNotUtf8IsMended)
{
    // libdbus would abort the process on such a string.
    struct Case
    {
        const char *name;
        std::string value;
        std::string sent;
    };
    // Each bad byte becomes one U+FFFD: the cut sequence has two and gets two marks, the surrogate
    // three. NUL is valid UTF-8 but not allowed in a D-Bus string; its case gives the length 3, as
    // the literal alone would end at the NUL.
    const Case cases[] = {
        {"Latin-1 byte", "caf\xe9", "caf\uFFFD"},
        {"NUL", std::string("a\0b", 3), "a\uFFFDb"},
        {"cut sequence", "ab\xE2\x82", "ab\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"valid text stays", "caf\u00e9 \U0001F989", "caf\u00e9 \U0001F989"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DBusMessage *call = BusSink::commandCall({{"id", "cmd:1"}, {"title", c.value}});
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(dictionaryOf(call).at("title"), c.sent);
        dbus_message_unref(call);
    }
}

TEST(BusSink, longTextIsCutAtACharacterBoundary)
{
    // A four-byte character straddles the limit: it goes whole.
    const std::string owls = std::string(BusSink::MaxTextBytes - 2, 'x') + "\U0001F989\U0001F989";
    DBusMessage *call = BusSink::commandCall({{"id", "cmd:1"}, {"title", owls}});
    ASSERT_NE(call, nullptr);
    // The first owl would take bytes MaxTextBytes - 1 to MaxTextBytes + 2. Cutting at the limit
    // would keep two of its four bytes, so the text ends before it, two bytes short of the limit.
    EXPECT_EQ(dictionaryOf(call).at("title"), std::string(BusSink::MaxTextBytes - 2, 'x'));
    dbus_message_unref(call);
}

TEST(BusSink, aBusThatDoesNotReadCountsAsMissing)
{
    // A socket that is listened on but never served, as a hung bus would be.
    const std::string path = "/tmp/velmarch-deaf-bus-" + std::to_string(::getpid());
    const int deaf = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::unlink(path.c_str());
    ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The kernel completes connections into the backlog without an accept(), so the sink gets
    // connected and then hears nothing. Its own 50 ms limit has to end the attempt.
    ASSERT_EQ(::listen(deaf, 4), 0);

    BusSink sink("unix:path=" + path, std::chrono::milliseconds(50));
    EXPECT_EQ(sink.send({{"id", "cmd:1"}, {"title", "x"}}), Delivery::NoBus);
    EXPECT_EQ(BusSink("unix:path=/nonexistent/velmarch-bus").send({{"id", "cmd:1"}}),
              Delivery::NoBus);
    EXPECT_EQ(BusSink("").send({{"id", "cmd:1"}}), Delivery::NoBus);
    ::close(deaf);
    ::unlink(path.c_str());
}

TEST(BusSink, statusReachesTheApplicationAsOneCall)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    Receiver receiver(bus.address());
    ASSERT_TRUE(receiver.ownsName());
    const Finished finished = runTool({"status", "hello"}, "/dev/null", bus.address());
    EXPECT_EQ(finished.status, 0) << finished.err;
    const std::optional<Call> call = receiver.next();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->signature, "a{ss}");
    EXPECT_FALSE(call->noReply);
    EXPECT_FALSE(call->autoStart);
    const Message &message = call->fields;
    // The tool's parent is this test process, so the middle part of the id is the test's process
    // id, not the tool's own.
    EXPECT_TRUE(message.at("id").starts_with("cmd:" + std::to_string(::getpid()) + ":"));
    EXPECT_EQ(message.at("state"), "running");
    EXPECT_EQ(message.at("title"), "hello");
    EXPECT_EQ(receiver.pending(), 0) << "exactly one call";
}

TEST(BusSink, hookEventReachesTheApplication)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    Receiver receiver(bus.address());
    ASSERT_TRUE(receiver.ownsName());
    const Finished finished = runTool({"agent-hook", "gemini"},
                                      std::string(VELMARCH_TEST_DATA)
                                          + "/hooks/gemini/Notification.json",
                                      bus.address());
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.out, "");
    const std::optional<Call> call = receiver.next();
    ASSERT_TRUE(call);
    const Message &message = call->fields;
    EXPECT_EQ(message.at("id"), "gemini:b3c5e1f0-24d8-4d17-9e61-0a2f4c6d8e90");
    EXPECT_EQ(message.at("state"), "needs-you");
}

TEST(BusSink, hooksExitQuietlyWithoutABusOrWithGarbage)
{
    const std::string garbage = std::string(VELMARCH_TEST_DATA) + "/hooks/garbage.txt";
    const std::string stop = std::string(VELMARCH_TEST_DATA) + "/hooks/claude/Stop.json";
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        std::string input;
        bool withBus;
    };
    const PrivateBus bus;
    const Case cases[] = {
        {"no bus", {"claude-hook"}, stop, false},
        {"no bus, garbage", {"agent-hook", "codex"}, garbage, false},
        {"no application", {"claude-hook"}, stop, true},
        {"garbage", {"claude-hook"}, garbage, true},
        {"unknown agent", {"agent-hook", "nobody"}, stop, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a daemon only the cases that need a bus are passed over; the others still run.
        if (c.withBus && bus.address().empty())
            continue;
        // No Receiver exists in this test, so even the cases with a bus have nobody to take a
        // message.
        const Finished finished = runTool(c.args, c.input, c.withBus ? bus.address() : "");
        EXPECT_EQ(finished.status, 0);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err, "");
    }
}

TEST(BusSink, userCommandsWithoutABus)
{
    // For status, having no bus is a failure. For run it only adds a warning on stderr, and the
    // command's own exit code 7 comes through.
    const Finished status = runTool({"status", "hello"}, "/dev/null", "");
    EXPECT_NE(status.status, 0);
    EXPECT_NE(status.err.find("session bus"), std::string::npos);

    const Finished run = runTool({"run", "--", "sh", "-c", "echo out; exit 7"}, "/dev/null", "");
    EXPECT_EQ(run.status, 7) << "the command still runs";
    EXPECT_EQ(run.out, "out\n");
    EXPECT_NE(run.err.find("session bus"), std::string::npos);

    const Finished missing = runTool({"run", "--", "velmarch-no-such-command"}, "/dev/null", "");
    EXPECT_EQ(missing.status, 127);
    EXPECT_NE(missing.err.find("velmarch-no-such-command"), std::string::npos);
}

TEST(BusSink, runReportsTheCommandsEnd)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    Receiver receiver(bus.address());
    ASSERT_TRUE(receiver.ownsName());
    // The shell ends itself by signal 15. The tool must turn that into an ordinary exit with 128 +
    // 15 = 143 and report the job as failed.
    const Finished finished = runTool({"run", "--", "sh", "-c", "kill -TERM $$"},
                                      "/dev/null",
                                      bus.address());
    EXPECT_EQ(finished.status, 128 + SIGTERM);
    EXPECT_EQ(receiver.states(2), (std::vector<std::string>{"running", "failed"}));
}

TEST(BusSink, terminationReachesTheCommandAndTheEndIsReported)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    Receiver receiver(bus.address());
    ASSERT_TRUE(receiver.ownsName());
    // The command asks for the tool's end; the tool passes it on and outlives it.
    const Finished finished = runTool({"run", "--", "sh", "-c", "kill -TERM $PPID; exec sleep 10"},
                                      "/dev/null",
                                      bus.address());
    // $PPID is the tool, and exec puts sleep in the shell's place, so the signal passed on hits
    // the process doing the waiting. If it weren't passed on, sleep would end normally after 10 s;
    // a tool killed by it would show as -1.
    EXPECT_EQ(finished.status, 128 + SIGTERM);
    EXPECT_EQ(receiver.states(2), (std::vector<std::string>{"running", "failed"}));
}

TEST(BusSink, whatBecameOfAMessage)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    const Message message{{"id", "cmd:1"}, {"title", "x"}};
    EXPECT_EQ(BusSink(bus.address()).send(message), Delivery::NoApplication)
        << "the bus says at once that nobody owns the name";
    {
        // The block ends this Receiver's hold on the name, which the next one could not claim
        // otherwise.
        Receiver receiver(bus.address());
        ASSERT_TRUE(receiver.ownsName());
        EXPECT_EQ(BusSink(bus.address()).send(message), Delivery::Answered);
    }
    {
        Receiver late(bus.address(), Receiver::Answers::Late);
        ASSERT_TRUE(late.ownsName());
        // The first limit is for ordinary sends, the second for Wait::ForTheEnd. An answer takes
        // 600 ms, so the first send gives up at 200 ms. The second send has to wait out the rest
        // of that pause and then its own, about a second in all, well inside 5 s.
        BusSink sink(bus.address(), std::chrono::milliseconds(200), std::chrono::seconds(5));
        EXPECT_EQ(sink.send(message), Delivery::Unanswered);
        EXPECT_EQ(sink.send(message, Wait::ForTheEnd), Delivery::Answered)
            << "a job's last state waits for a late answer";
    }
    Receiver silent(bus.address(), Receiver::Answers::No);
    ASSERT_TRUE(silent.ownsName());
    EXPECT_EQ(BusSink(bus.address(), std::chrono::milliseconds(200)).send(message),
              Delivery::Unanswered);
    EXPECT_TRUE(silent.next()) << "the message still arrived";
}

TEST(BusSink, userCommandsSayWhenTheApplicationIsNotRunning)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    // Here the bus exists but the name has no owner, so the error speaks of the application and
    // not of the session bus.
    const Finished status = runTool({"status", "hello"}, "/dev/null", bus.address());
    EXPECT_EQ(status.status, 1);
    EXPECT_NE(status.err.find("Velmarch isn't running"), std::string::npos) << status.err;

    const Finished run = runTool({"run", "--", "true"}, "/dev/null", bus.address());
    EXPECT_EQ(run.status, 0) << "the command still runs";
    EXPECT_NE(run.err.find("Velmarch isn't running"), std::string::npos) << run.err;
}

// The two inputs need different bounds: /dev/zero never stops delivering, so a limit on silence
// doesn't help, while the idle pipe delivers nothing, so a limit on size doesn't.
TEST(BusSink, hooksEndOnInputThatNeverEnds)
{
    const PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    Receiver receiver(bus.address());
    ASSERT_TRUE(receiver.ownsName());

    // A writer that keeps the pipe open without writing: here, the test itself.
    const std::string fifo = "/tmp/velmarch-hook-fifo-" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing doesn't block. It makes this process a
    // writer, so the tool's open succeeds at once and its reads never see an end of file.
    // Close-on-exec keeps the tool from inheriting the descriptor.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);

    struct Case
    {
        const char *name;
        std::string input;
    };
    const Case cases[] = {
        {"input without end", "/dev/zero"},
        {"a writer that never closes", fifo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Finished finished = runTool({"claude-hook"}, c.input, bus.address());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(finished.status, 0);
        EXPECT_EQ(finished.err, "");
        // Well past the tool's own bound, far short of forever.
        EXPECT_LT(took, std::chrono::seconds(15));
    }
    EXPECT_EQ(receiver.pending(), 0) << "such input is no event";
    ::close(holder);
    ::unlink(fifo.c_str());
}
