#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

enum FaceKind { Digital, DigitalSeconds, Analog, AnalogSweep, World };

std::unique_ptr<PainterItem> makeFace(int kind)
{
    ClockOptions seconds;
    seconds.seconds = true;
    switch (kind) {
    case Digital:
        return std::make_unique<DigitalClockFace>();
    case DigitalSeconds:
        return std::make_unique<DigitalClockFace>(seconds);
    case Analog:
        return std::make_unique<AnalogClockFace>(false);
    case AnalogSweep:
        return std::make_unique<AnalogClockFace>(true);
    default:
        return std::make_unique<WorldClocksFace>();
    }
}

const char *faceName(int kind)
{
    static const char *const names[] = {"digital",
                                        "digital+seconds",
                                        "analog",
                                        "analog+sweep",
                                        "world"};
    return names[kind];
}

QDateTime start()
{
    return QDateTime(QDate(2024, 3, 1), QTime(10, 8, 0), QTimeZone("Europe/London"));
}

// The face's own cost: the host's background fill is left out.
void paintFrame(const PainterItem &face, QImage &image, const Environment &env)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    face.paint(painter, QRectF(QPointF(), QSizeF(image.size())), env);
}

// One frame of a face already on screen, at a moment it has drawn before.
void clockFaceFrame(benchmark::State &state)
{
    const int kind = int(state.range(0));
    QImage image(int(state.range(1)), int(state.range(2)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::unique_ptr<PainterItem> face = makeFace(kind);
    Environment env;
    env.now = start().addMSecs(12'250);
    paintFrame(*face, image, env);
    for (auto _ : state)
        paintFrame(*face, image, env);
    state.SetLabel(faceName(kind));
}

// A minute on screen: one redraw a second with the time moving on, so each
// minute's new digits are drawn once and then copied. Time is per frame.
void clockFaceMinute(benchmark::State &state)
{
    const int kind = int(state.range(0));
    QImage image(int(state.range(1)), int(state.range(2)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::unique_ptr<PainterItem> face = makeFace(kind);
    Environment env;
    QDateTime moment = start();
    for (auto _ : state) {
        env.now = moment;
        paintFrame(*face, image, env);
        moment = moment.addSecs(1);
    }
    state.SetLabel(faceName(kind));
}

// A tick of a face on screen: only its dirty rect is painted, as the host
// clips it, with the time moving on a second each time. Time is per tick.
void clockFaceTick(benchmark::State &state)
{
    const int kind = int(state.range(0));
    QImage image(int(state.range(1)), int(state.range(2)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::unique_ptr<PainterItem> face = makeFace(kind);
    const QRectF bounds(QPointF(), QSizeF(image.size()));
    Environment env;
    QDateTime moment = start();
    env.now = moment;
    paintFrame(*face, image, env);
    for (auto _ : state) {
        const QRectF dirty = face->dirtyRect(bounds, env);
        moment = moment.addSecs(1);
        env.now = moment;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(dirty);
        painter.fillRect(dirty, Qt::black);
        face->paint(painter, bounds, env);
    }
    state.SetLabel(faceName(kind));
}

void sizes(benchmark::internal::Benchmark *bench)
{
    for (int kind = Digital; kind <= World; ++kind) {
        bench->Args({kind, 1920, 1080});
        bench->Args({kind, 3840, 2160});
    }
    bench->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(clockFaceFrame)->Apply(sizes);
// Whole minutes, so every run sees the same share of new digits.
BENCHMARK(clockFaceMinute)->Apply(sizes)->Iterations(600);
BENCHMARK(clockFaceTick)->Apply(sizes)->Iterations(600);
