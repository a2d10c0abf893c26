#include "Core/System/ProcHostStats.h"
#include "Core/System/SystemStatsModel.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char **environ;

using namespace std::chrono;

// One full reading of the sampler on this machine, the slow part included:
// the boot clock moves on 31 s between readings so none is skipped as fresh.
static void systemSample(benchmark::State &state)
{
    ProcHostStats host;
    nanoseconds boot = hours(1);
    SystemStatsModel model(host, nullptr, [&] { return boot; });
    for (auto _ : state) {
        boot += seconds(31);
        benchmark::DoNotOptimize(model.poll());
    }
    benchmark::DoNotOptimize(model.snapshot().memoryTotal);
}
BENCHMARK(systemSample)->Unit(benchmark::kMicrosecond);

// The anchor: `top -bn1`, which prints the same processor, memory, swap and
// uptime figures, run to the end with its output thrown away.
static void topBatch(benchmark::State &state)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char top[] = "top";
    char batch[] = "-bn1";
    char *argv[] = {top, batch, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "top", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("top cannot be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(topBatch)->Unit(benchmark::kMicrosecond);
