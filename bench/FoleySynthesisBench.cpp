#include "Core/Sound/FoleySynthesis.h"

#include <benchmark/benchmark.h>

// One sound synthesised from its recipe, as on its first play.
static void synthesiseOne(benchmark::State &state)
{
    const FoleySound sound = allFoleySounds[std::size_t(state.range(0))];
    state.SetLabel(rawValue(sound).toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(FoleySynthesis::samples(sound));
}
BENCHMARK(synthesiseOne)
    ->DenseRange(0, int(allFoleySounds.size()) - 1)
    ->Unit(benchmark::kMillisecond);

// Every sound once: the worst case of a session that plays them all.
static void synthesiseAll(benchmark::State &state)
{
    for (auto _ : state) {
        for (FoleySound sound : allFoleySounds)
            benchmark::DoNotOptimize(FoleySynthesis::samples(sound));
    }
}
BENCHMARK(synthesiseAll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
