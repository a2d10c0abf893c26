/*
 * Times a whole process, from spawn to reaped exit, for the bundled tool and for dbus-send. Both
 * benchmarks go through runToCompletion, which sets up one shared Answerer on the session bus and
 * then spawns the program once per iteration. The answers come from a background thread, because
 * the benchmark thread blocks in waitpid while the child waits for its reply.
 */
#include <benchmark/benchmark.h>
#include <dbus/dbus.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Stands in for the application: owns its name and answers every command call at once,
// so both the tool and dbus-send wait for the same answer.
class Answerer
{
public:
    Answerer()
    {
        DBusError error;
        dbus_error_init(&error);
        // A private connection belongs to this object alone, so the destructor may close it;
        // libdbus forbids closing a shared one.
        m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        // Without queueing, the request is refused at once if another process owns the name. Then
        // no thread starts and serving() stays false.
        if (m_connection
            && dbus_bus_request_name(m_connection,
                                     "com.velmarch.Velmarch",
                                     DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                     &error)
                   == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            // libdbus would otherwise end the process when the bus connection drops.
            dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
            m_thread = std::thread([this] { serve(); });
        }
        dbus_error_free(&error);
    }
    ~Answerer()
    {
        // serve() uses the connection until its loop ends, so the thread is joined before the
        // connection is closed.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
    }
    bool serving() const { return m_thread.joinable(); }

private:
    void serve()
    {
        // The 20 ms limit bounds how long the destructor waits for m_stop to be noticed.
        while (!m_stop && dbus_connection_read_write(m_connection, 20)) {
            while (DBusMessage *message = dbus_connection_pop_message(m_connection)) {
                if (dbus_message_is_method_call(message, "com.velmarch", "command")
                    && !dbus_message_get_no_reply(message)) {
                    DBusMessage *reply = dbus_message_new_method_return(message);
                    dbus_connection_send(m_connection, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(message);
            }
            dbus_connection_flush(m_connection);
        }
    }

    DBusConnection *m_connection = nullptr;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Hooks run the tool on every agent event, so its whole-process time matters:
// it should start, send and have its answer no slower than dbus-send does.
static void runToCompletion(benchmark::State &state, std::vector<std::string> words)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("no session bus");
        return;
    }
    static Answerer answerer;
    if (!answerer.serving()) {
        state.SkipWithError("could not own the application's name");
        return;
    }
    std::vector<char *> argv;
    // By reference: argv points into the strings of words, and a copy would leave dangling
    // pointers.
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("could not start the program");
            break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit status means something only after a normal exit, so that is tested first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

static void toolStatus(benchmark::State &state)
{
    runToCompletion(state,
                    {std::string(VELMARCH_STAGE_DIR) + "/libexec/velmarch/velmarch", "status", "x"});
}
// The work happens in the child, so wall time is measured instead of this thread's processor time.
BENCHMARK(toolStatus)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

static void dbusSend(benchmark::State &state)
{
    runToCompletion(state,
                    {"dbus-send",
                     "--session",
                     "--print-reply",
                     "--type=method_call",
                     "--dest=com.velmarch.Velmarch",
                     "/com/velmarch/Velmarch",
                     "com.velmarch.command",
                     "dict:string:string:id,cmd:x,title,T"});
}
BENCHMARK(dbusSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

BENCHMARK_MAIN();
