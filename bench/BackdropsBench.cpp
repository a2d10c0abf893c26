#include "Faces/Backdrops/AmbientBackdrop.h"
#include "Faces/Backdrops/FileBackdrop.h"
#include "Faces/Backdrops/LoopingVideo.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Upscale.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <benchmark/benchmark.h>

#include <memory>

// The target is RGB32, as an opaque window's backing store on X11. Process
// CPU time counts the rows other threads render. core_pct is the
// share of one core the backdrop takes when it draws a frame every interval.
static void reportShare(benchmark::State &state, double intervalSeconds)
{
    state.counters["core_pct"] = benchmark::Counter(double(state.iterations()) * intervalSeconds
                                                        / 100.0,
                                                    benchmark::Counter::kIsRate
                                                        | benchmark::Counter::kInvert);
}

// A playing backdrop at the benchmark's size, painted into a screen image;
// each frame is one interval later, so every layer renders when it would on
// screen.
struct PlayingBackdrop
{
    PlayingBackdrop(benchmark::State &state, Backdrop kind)
        : size(int(state.range(0)), int(state.range(1)))
        , bounds(0, 0, size.width(), size.height())
        , target(size, QImage::Format_RGB32)
        , backdrop(kind, [this] { return now; })
    {
        backdrop.setPlaying(true);
        interval = double(backdrop.frameInterval().count()) / 1000.0;
    }
    void nextFrame() { now += interval; }

    QSize size;
    QRectF bounds;
    QImage target;
    double now = 0.0;
    AmbientBackdrop backdrop;
    double interval = 0.0;
    const Environment env;
};

static void ambientFrame(benchmark::State &state, Backdrop kind)
{
    PlayingBackdrop playing(state, kind);
    for (auto _ : state) {
        playing.nextFrame();
        QPainter painter(&playing.target);
        playing.backdrop.paint(painter, playing.bounds, playing.env);
    }
    reportShare(state, playing.interval);
}

// A frame as the display paints it: the backdrop says what its frame
// changes and only that part is scaled up. share is the part of the screen
// written, rects the rectangles it takes.
static void ambientFrameRegion(benchmark::State &state, Backdrop kind)
{
    PlayingBackdrop playing(state, kind);
    double pixels = 0;
    double rects = 0;
    for (auto _ : state) {
        playing.nextFrame();
        const QRegion region = playing.backdrop.frameRegion(playing.bounds, 1.0, playing.env)
                                   .value_or(QRegion(playing.bounds.toAlignedRect()));
        for (const QRect &rect : region)
            pixels += double(rect.width()) * rect.height();
        rects += region.rectCount();
        QPainter painter(&playing.target);
        painter.setClipRegion(region);
        playing.backdrop.paint(painter, playing.bounds, playing.env);
    }
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const QSize size = playing.size;
    state.counters["share"] = pixels / frames / (double(size.width()) * size.height());
    state.counters["rects"] = rects / frames;
    reportShare(state, playing.interval);
}

// A repaint between two frames, as when a face animates in front.
static void ambientRepaint(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_RGB32);
    AmbientBackdrop backdrop(Backdrop::Aurora, [] { return 1.0; });
    backdrop.setPlaying(true);
    const Environment env;
    for (auto _ : state) {
        QPainter painter(&target);
        backdrop.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
}

// A decoded video frame of the screen's size as the player hands it over (4:2:0, as most
// decoders give), reduced and converted, then prepared and scaled up as the
// file backdrop does with the default blur and dim, and painted.
static QVideoFrame decodedFrame(QSize size)
{
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_NV12));
    frame.map(QVideoFrame::WriteOnly);
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        uchar *bits = frame.bits(plane);
        const int bytes = frame.mappedBytes(plane);
        for (int i = 0; i < bytes; ++i)
            bits[i] = uchar(i * (plane + 3) / 7);
    }
    frame.unmap();
    return frame;
}

static void videoFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QVideoFrame decoded = decodedFrame(size);
    QImage target(size, QImage::Format_RGB32);
    const Theme &theme = Theme::dark();
    const QSize handedOver = (QSizeF(size) * 0.25 * 2).toSize();
    QImage full(size, QImage::Format_RGB32);
    Upscale upscale;
    // Kept between frames as the player and the backdrop keep them.
    QImage frame;
    FileBackdrop::Preparation kept;
    for (auto _ : state) {
        LoopingVideo::reducedFrame(decoded, handedOver, frame);
        const QImage &prepared = FileBackdrop::prepared(frame, size, 12, 0.25, 0.55, theme, kept);
        upscale.scale(prepared, full);
        QPainter painter(&target);
        painter.drawImage(QPointF(), full);
    }
    reportShare(state, 1.0 / 30);
}

// Handing a frame over alone. Converting it whole with toImage() cannot be
// measured here: a frame keeps the image it was converted to once.
static void videoFrameReducedConversion(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QVideoFrame decoded = decodedFrame(size);
    const QSize handedOver = (QSizeF(size) * 0.25 * 2).toSize();
    QImage frame;
    for (auto _ : state) {
        LoopingVideo::reducedFrame(decoded, handedOver, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// The floor under every moving backdrop: one eighth-scale image scaled up to
// cover the screen, by our scaler and by Qt's smooth drawing for comparison,
// and a flat fill.
static QImage eighthScaleFrame(QSize size)
{
    QImage reduced(size / 8, QImage::Format_RGB32);
    for (int y = 0; y < reduced.height(); ++y) {
        for (int x = 0; x < reduced.width(); ++x)
            reduced.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    return reduced;
}

static void scaleUpOnly(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage reduced = eighthScaleFrame(size);
    QImage target(size, QImage::Format_RGB32);
    Upscale upscale;
    for (auto _ : state)
        upscale.scale(reduced, target);
}

static void qtScaleUp(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QImage reduced = eighthScaleFrame(size);
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(), QSizeF(size)), reduced);
    }
}

static void flatFill(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(QRectF(QPointF(), QSizeF(size)), QColor(20, 40, 60));
    }
}

#define EACH_BACKDROP(M) \
    M(aurora, Backdrop::Aurora); \
    M(rain, Backdrop::Rain); \
    M(bokeh, Backdrop::Bokeh); \
    M(mesh, Backdrop::Mesh); \
    M(grain, Backdrop::Grain)
#define AMBIENT(name, kind) \
    BENCHMARK_CAPTURE(ambientFrame, name, kind) \
        ->Args({1920, 1080}) \
        ->Args({3840, 2160}) \
        ->MeasureProcessCPUTime() \
        ->Unit(benchmark::kMillisecond)
#define AMBIENT_REGION(name, kind) \
    BENCHMARK_CAPTURE(ambientFrameRegion, name, kind) \
        ->Args({1920, 1080}) \
        ->MeasureProcessCPUTime() \
        ->Unit(benchmark::kMillisecond)
EACH_BACKDROP(AMBIENT);
EACH_BACKDROP(AMBIENT_REGION);
BENCHMARK(ambientRepaint)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scaleUpOnly)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(qtScaleUp)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(flatFill)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(videoFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(videoFrameReducedConversion)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
