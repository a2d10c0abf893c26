#include "Sources/ProcReader.h"
#include "Sources/RenderSource.h"
#include "Sources/TerminalSource.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

static QList<TerminalSource::Proc> freshTable()
{
    return TerminalSource::list(QStringLiteral("/proc"), ::geteuid());
}

// One terminal poll as the poller takes it: the table, then titles, working
// folders and listening sockets of the candidates.
static void terminalPoll(benchmark::State &state)
{
    // The table is read afresh each time: the poller's sources share one
    // reading a second, which would leave nothing to measure.
    for (auto _ : state) {
        const TerminalSource::Reading reading
            = TerminalSource::read(freshTable(),
                                   QDateTime::currentDateTimeUtc(),
                                   TerminalSource::DefaultThresholdSeconds,
                                   TerminalSource::Lookups::system());
        benchmark::DoNotOptimize(reading.alive.size());
    }
    state.counters["processes"] = double(freshTable().size());
}
BENCHMARK(terminalPoll)->Unit(benchmark::kMillisecond);

static void tableOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(freshTable().size());
}
BENCHMARK(tableOnly)->Unit(benchmark::kMillisecond);

static void renderSample(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSource::sample(freshTable(),
                                                      QDateTime::currentDateTimeUtc(),
                                                      std::chrono::milliseconds(0),
                                                      &ProcReader::cpuSeconds,
                                                      &ProcReader::executable)
                                     .cpu.size());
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
