#include "Sources/RenderSource.h"
#include "Sources/TerminalSource.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstdio>

// One terminal poll as the poller takes it: the table, then titles, working
// folders and listening sockets of the candidates.
static void terminalPoll(benchmark::State &state)
{
    for (auto _ : state) {
        const TerminalSource::Reading reading
            = TerminalSource::read(QDateTime::currentDateTimeUtc(),
                                   TerminalSource::DefaultThresholdSeconds);
        benchmark::DoNotOptimize(reading.alive.size());
    }
    state.counters["processes"] = double(TerminalSource::list().size());
}
BENCHMARK(terminalPoll)->Unit(benchmark::kMillisecond);

static void tableOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TerminalSource::list().size());
}
BENCHMARK(tableOnly)->Unit(benchmark::kMillisecond);

static void renderSample(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSource::read().cpu.size());
}
BENCHMARK(renderSample)->Unit(benchmark::kMillisecond);

// The same table from the system's process lister, for comparison.
static void psCommand(benchmark::State &state)
{
    for (auto _ : state) {
        FILE *pipe = ::popen("ps -e -o pid,ppid,pgid,tty,stat,lstart,args", "r");
        if (!pipe) {
            state.SkipWithError("ps did not start");
            return;
        }
        char buffer[65536];
        size_t total = 0;
        while (const size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            total += got;
        ::pclose(pipe);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(psCommand)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
