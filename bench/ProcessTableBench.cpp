#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"
#include "Sources/RenderSource.h"
#include "Sources/TerminalSource.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

// The table is read afresh each time: the poller's sources share one
// reading a tick, which would leave nothing to measure.
static QList<TerminalSource::Proc> freshTable()
{
    return ProcessTable().read();
}

// One terminal poll as the poller takes it: the table, then titles, working
// folders and listening sockets of the candidates.
static void terminalPoll(benchmark::State &state)
{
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
    for (auto _ : state) {
        ProcessTable table;
        benchmark::DoNotOptimize(RenderSource::read(table).cpu.size());
    }
}
BENCHMARK(renderSample)->Unit(benchmark::kMillisecond);

// What one tick of the poller costs: both sources on one table.
static void pollerTick(benchmark::State &state)
{
    for (auto _ : state) {
        ProcessTable table;
        const TerminalSource::Reading reading
            = TerminalSource::read(table,
                                   QDateTime::currentDateTimeUtc(),
                                   TerminalSource::DefaultThresholdSeconds);
        benchmark::DoNotOptimize(reading.alive.size());
        benchmark::DoNotOptimize(RenderSource::read(table).cpu.size());
    }
}
BENCHMARK(pollerTick)->Unit(benchmark::kMillisecond);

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
