#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Hooks run the tool on every agent event, so its whole-process time matters:
// it should start and send no slower than dbus-send does.
static void runToCompletion(benchmark::State &state, std::vector<std::string> words)
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        state.SkipWithError("no session bus");
        return;
    }
    std::vector<char *> argv;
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
BENCHMARK(toolStatus)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

static void dbusSend(benchmark::State &state)
{
    runToCompletion(state,
                    {"dbus-send",
                     "--session",
                     "--type=method_call",
                     "--dest=com.velmarch.Velmarch",
                     "/com/velmarch/Velmarch",
                     "com.velmarch.command",
                     "dict:string:string:id,cmd:x,title,T"});
}
BENCHMARK(dbusSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

BENCHMARK_MAIN();
