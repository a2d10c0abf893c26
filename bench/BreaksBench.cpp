#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Kit/Environment.h"
#include "Support/ManualClock.h"
#include "UI/Breaks/BreakScene.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The anchor: copying one full-screen image into the window's backing store,
// the least any repaint of the screen costs.
static void screenCopy(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage source(size, QImage::Format_RGB32);
    source.fill(Qt::darkBlue);
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(0, 0, source);
    }
}
BENCHMARK(screenCopy)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// One frame of the curtain's scene with the dot, the owl and the strip on; core_pct is the share
// of one core it takes at its 30 frames a second.
static void breakSceneFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_RGB32);
    JobStore jobs;
    const QDateTime start(QDate(2025, 3, 7), QTime(10, 0));
    BreakScene::Options options;
    options.ends = start.addSecs(20);
    options.eyeDot = true;
    options.jobs = &jobs;
    const BreakScene scene(options);
    Environment env;
    int frame = 0;
    const QRectF bounds{QPointF(), QSizeF(size)};
    for (auto _ : state) {
        // As the panel repaints: only what the frame changes.
        env.now = start.addMSecs(33 * (frame++ % 600));
        QPainter painter(&target);
        painter.setClipRegion(scene.dirtyRegion(bounds, env));
        scene.paint(painter, bounds, env);
    }
    state.counters["core_pct"] = benchmark::Counter(double(state.iterations()) * (1.0 / 30) / 100.0,
                                                    benchmark::Counter::kIsRate
                                                        | benchmark::Counter::kInvert);
}
BENCHMARK(breakSceneFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The anchor for the tick: one read of a stored setting.
static void settingRead(benchmark::State &state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.boolValue(BreakSettings::On));
}
BENCHMARK(settingRead);

// One 5-second tick while counting, far from a break: no signals are read.
static void countingTick(benchmark::State &state)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    defaults.setBool(BreakSettings::On, true);
    ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
    BreakController breaks(BreakController::Services{defaults, clock});
    const auto noSignals = [](double) { return SmartPauseSignals{}; };
    for (auto _ : state) {
        clock.advance(5000);
        breaks.tick(clock.now(), 0, 0, false, noSignals);
        // Stay far from a break, as most ticks are.
        if (breaks.clock().sinceEye > 600) {
            state.PauseTiming();
            breaks.rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
            breaks.finish(false, true);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(countingTick);
