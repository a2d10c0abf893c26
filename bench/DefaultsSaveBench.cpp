/*
 * Measures what changing one integer costs in a settings store that already holds n keys. It
 * writes a JSON file of n entries, opens a Defaults on that directory and times repeated
 * setInteger calls, then has the library fit the growth over n.
 */
#include "Core/Settings/Defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One change to a store of n keys rewrites the whole file: the cost per key must stay
// flat as n grows.
static void defaultsSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto keys = int(state.range(0));
    QByteArray document = "{";
    for (int i = 0; i < keys; ++i)
        document += (i ? ",\"key" : "\"key") + QByteArray::number(i)
                    + "\":" + QByteArray::number(i);
    document += "}";
    QFile file(dir.filePath(QStringLiteral("defaults.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
        state.SkipWithError("could not write the settings");
        return;
    }
    // Closing flushes the buffered bytes before the store below is opened on the same directory.
    file.close();
    Defaults defaults(dir.path());
    // key0 starts at 0 in the file and gets 1, 2, 3 and so on, so each call brings a new value.
    qint64 value = 0;
    for (auto _ : state)
        defaults.setInteger(QStringLiteral("key0"), ++value);
    state.SetComplexityN(keys);
}
BENCHMARK(defaultsSave)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
