/*
 * Times the painting of whole frames into an off-screen image at two screen sizes. One benchmark
 * holds a FaceView at a single instant shortly after a style change, the other moves the time on
 * before each frame. The time reaches paint through the Environment, and each frame opens its own
 * painter.
 */
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Owl/BuddyFace.h"

#include "Support/ManualClock.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

// One frame in the middle of a look change: both looks drawn, moved and faded.
static void lookSlideFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    JobStore jobs;
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc()));
    FaceView view(Face::AnalogClock, std::nullopt, {jobs, false, {}}, defaults, clock);
    // The style changes after the view is built, so a live view sees the change; set earlier, it
    // would be the look the view starts with.
    defaults.setString(SettingKey::style(Face::AnalogClock), QStringLiteral("braun"));
    clock.advance(120);
    Environment env;
    // Read once, after the clock has stepped: every pass then paints the same instant of the
    // slide.
    env.now = clock.now();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
}
BENCHMARK(lookSlideFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The full-screen buddy face with a moving owl, as every animation frame draws it.
static void buddyFaceFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    JobStore jobs;
    Job job;
    job.id = QStringLiteral("cmd:make");
    job.title = QStringLiteral("make");
    jobs.update(job);
    BuddyFace face(jobs);
    Environment env;
    QDateTime moment(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());
    for (auto _ : state) {
        // 33 ms a frame is about 30 frames a second, and no two passes draw the same moment.
        moment = moment.addMSecs(33);
        env.now = moment;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        face.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
}
BENCHMARK(buddyFaceFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
