/*
 * Times full-HD frames painted into an off-screen image: the plain digital clock as a yardstick,
 * then the away face over a job store filled with a chosen number of jobs. Each benchmark paints
 * one frame before its loop, so work done on the first paint alone stays out of the timing. The
 * moment is fixed, so every pass paints for the same time of day.
 */
#include "Core/Jobs/JobStore.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

const QDateTime s_now(QDate(2024, 3, 1), QTime(10, 8, 0), QTimeZone::utc());

void paintFrame(const PainterItem &face, QImage &image, const Environment &env)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    face.paint(painter, QRectF(QPointF(), QSizeF(image.size())), env);
}

// The anchor: the plain digital clock at the same size.
void digitalClockFrame(benchmark::State &state)
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const DigitalClockFace face;
    Environment env;
    env.now = s_now;
    paintFrame(face, image, env);
    for (auto _ : state)
        paintFrame(face, image, env);
}

// A full store: 40 jobs, one failed so the face floods (or glows).
void awayFaceFrame(benchmark::State &state)
{
    // The Args pairs at the registration give the job count, then the signal as an int, which is
    // cast back here.
    const int jobs = int(state.range(0));
    const auto signal = AwaySignal(state.range(1));
    JobStore store;
    for (int i = 0; i < jobs; ++i) {
        Job job;
        job.id = QStringLiteral("cmd:%1").arg(i);
        job.title = QStringLiteral("Build number %1 of the release").arg(i);
        job.detail = QStringLiteral("step %1").arg(i);
        // Job 0 is the only failure, so a run with 0 jobs has none.
        job.state = i == 0 ? JobState::Failed : JobState::Running;
        job.started = s_now.addSecs(-60 * i);
        // Odd jobs report 0.4; even ones, the failed job included, carry no progress value.
        job.progress = i % 2 ? std::optional<double>(0.4) : std::nullopt;
        store.update(job);
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    AwayFace face(store);
    face.setSignal(signal);
    Environment env;
    env.now = s_now;
    env.isCurrentFace = false;
    paintFrame(face, image, env);
    for (auto _ : state)
        paintFrame(face, image, env);
    state.SetLabel(rawValue(signal).toStdString());
}

} // namespace

BENCHMARK(digitalClockFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(awayFaceFrame)
    ->Args({0, int(AwaySignal::Flood)})
    ->Args({40, int(AwaySignal::Flood)})
    ->Args({40, int(AwaySignal::Halo)})
    ->Unit(benchmark::kMicrosecond);
