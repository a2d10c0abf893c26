#include "Core/Faces/FaceStore.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FaceMaker.h"

#include "Support/ManualClock.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

// One frame of the row springing to the next face: two pages, the controls
// and the drift, as the display draws it at its frame rate.
static void rowSpringFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    defaults.setStringList(QStringLiteral("facesOn"),
                           {"digitalClock", "analogClock", "worldClocks"});
    defaults.setString(QStringLiteral("currentFace"), QStringLiteral("digitalClock"));
    JobStore jobs;
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc()));
    FaceStore store(defaults);
    MotionTime now{};
    FaceContainerView host(
        store,
        [&](Face face) {
            return makeFace(face, {jobs, defaults, clock});
        },
        nullptr,
        clock,
        [&now] { return now; });
    host.resize(size);
    host.setControlsVisible(true);
    host.setDrift({5, -3});
    store.move(+1);
    now += std::chrono::milliseconds(120);
    for (auto _ : state) {
        QPainter painter(&image);
        host.paint(painter, QRectF(QPointF(), QSizeF(size)));
    }
}
BENCHMARK(rowSpringFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
