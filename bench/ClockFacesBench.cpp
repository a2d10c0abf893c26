#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/BedsideClockFace.h"
#include "Faces/Clocks/BigDateFace.h"
#include "Faces/Clocks/BraunClockFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Clocks/DotMatrixClockFace.h"
#include "Faces/Clocks/EdgeClockFace.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Clocks/FloatClockFace.h"
#include "Faces/Clocks/GlassClockFace.h"
#include "Faces/Clocks/NumeralsClockFace.h"
#include "Faces/Clocks/SolarClockFace.h"
#include "Faces/Clocks/StackedClockFace.h"
#include "Faces/Clocks/SwissClockFace.h"
#include "Faces/Clocks/WordClockFace.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Clocks/WorldMapFace.h"
#include "Faces/Kit/Environment.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

enum FaceKind {
    Digital,
    DigitalSeconds,
    Analog,
    AnalogSweep,
    World,
    Flip,
    Glass,
    Swiss,
    DotMatrix,
    Word,
    Braun,
    Solar,
    Float,
    BigDate,
    Stacked,
    Bedside,
    Numerals,
    Edge,
    Map,
    LastKind = Map
};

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
    case World:
        return std::make_unique<WorldClocksFace>();
    case Flip:
        return std::make_unique<FlipClockFace>(true, seconds);
    case Glass:
        return std::make_unique<GlassClockFace>(seconds);
    case Swiss:
        return std::make_unique<SwissClockFace>(seconds);
    case DotMatrix:
        return std::make_unique<DotMatrixClockFace>(seconds);
    case Word:
        return std::make_unique<WordClockFace>();
    case Braun:
        return std::make_unique<BraunClockFace>();
    case Solar:
        return std::make_unique<SolarClockFace>(seconds);
    case Float:
        return std::make_unique<FloatClockFace>(seconds);
    case BigDate:
        return std::make_unique<BigDateFace>();
    case Stacked:
        return std::make_unique<StackedClockFace>(seconds);
    case Bedside:
        return std::make_unique<BedsideClockFace>(seconds);
    case Numerals:
        return std::make_unique<NumeralsClockFace>();
    case Edge:
        return std::make_unique<EdgeClockFace>();
    default:
        return std::make_unique<WorldMapFace>(seconds);
    }
}

const char *faceName(int kind)
{
    static const char *const names[] = {"digital",
                                        "digital+seconds",
                                        "analog",
                                        "analog+sweep",
                                        "world",
                                        "flip+seconds",
                                        "glass+seconds",
                                        "swiss+seconds",
                                        "dot matrix+seconds",
                                        "word",
                                        "braun",
                                        "solar",
                                        "float+seconds",
                                        "big date",
                                        "stacked+seconds",
                                        "bedside+seconds",
                                        "numerals",
                                        "edge",
                                        "world map"};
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
    for (int kind = Digital; kind <= LastKind; ++kind) {
        bench->Args({kind, 1920, 1080});
        bench->Args({kind, 3840, 2160});
    }
    bench->Unit(benchmark::kMillisecond);
}

// One minute of a moving look as the display drives it: frames while the
// look asks for them (no closer than its frame hold, at most 60 a second),
// else one redraw at each second or minute it names. Time is per minute of
// screen time, so time / 60 s is the share of one core.
void clockLookAnimation(benchmark::State &state)
{
    const int kind = int(state.range(0));
    QImage image(int(state.range(1)), int(state.range(2)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const std::unique_ptr<PainterItem> face = makeFace(kind);
    const QRectF bounds(QPointF(), QSizeF(image.size()));
    Environment env;
    int frames = 0;
    for (auto _ : state) {
        QDateTime moment = start();
        const QDateTime end = moment.addSecs(60);
        frames = 0;
        while (moment < end) {
            env.now = moment;
            paintFrame(*face, image, env);
            ++frames;
            switch (face->nextRedraw(env)) {
            case Redraw::NextFrame:
                moment = moment.addMSecs(
                    std::max<qint64>(17, face->frameHold(bounds, 1.0, env).count()));
                break;
            case Redraw::NextSecond:
                moment = moment.addMSecs(1000 - moment.time().msec());
                break;
            default:
                moment = moment.addMSecs(60'000 - moment.time().second() * 1000
                                         - moment.time().msec());
                break;
            }
        }
    }
    state.counters["frames"] = frames;
    state.SetLabel(faceName(kind));
}

void animatedSizes(benchmark::internal::Benchmark *bench)
{
    for (int kind : {int(DigitalSeconds), int(Flip), int(Glass), int(Float)})
        bench->Args({kind, 1920, 1080});
    bench->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(clockFaceFrame)->Apply(sizes);
// Smooth scaling may run on Qt's worker threads: count the whole process.
BENCHMARK(clockLookAnimation)->Apply(animatedSizes)->Iterations(1)->MeasureProcessCPUTime();
// Whole minutes, so every run sees the same share of new digits.
BENCHMARK(clockFaceMinute)->Apply(sizes)->Iterations(600);
BENCHMARK(clockFaceTick)->Apply(sizes)->Iterations(600);
