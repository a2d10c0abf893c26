#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Regions.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/NowPlaying/TurningLayer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

// Frames of the Now Playing face at full screen, each one frame interval
// later than the last, into an RGB32 target as on X11. core_pct is the
// share of one core the face takes at its frame-rate cap. The anchor is a
// plain fill of the same target.
namespace {

class StillSource final : public NowPlayingSource
{
public:
    void start(std::function<void(const NowPlayingState &)> report) override
    {
        QImage art(600, 600, QImage::Format_RGB32);
        QPainter painter(&art);
        QLinearGradient gradient(0, 0, 600, 600);
        gradient.setColorAt(0, QColor(200, 60, 40));
        gradient.setColorAt(1, QColor(30, 60, 160));
        painter.fillRect(art.rect(), gradient);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        art.save(&buffer, "JPEG");
        report(NowPlayingState::playing(NowPlayingInfo{"A Song",
                                                       "An Artist",
                                                       "An Album",
                                                       true,
                                                       "rhythmbox",
                                                       bytes,
                                                       240.0,
                                                       10.0,
                                                       1'700'000'000.0,
                                                       true}));
    }
    void stop() override {}
    void send(NowPlayingCommand) override {}
};

void reportShare(benchmark::State &state, double intervalSeconds)
{
    state.counters["core_pct"] = benchmark::Counter(double(state.iterations()) * intervalSeconds
                                                        / 100.0,
                                                    benchmark::Counter::kIsRate
                                                        | benchmark::Counter::kInvert);
}

void faceFrame(benchmark::State &state, FaceStyle look)
{
    const QSize size(1920, 1080);
    QImage target(size, QImage::Format_RGB32);
    StillSource source;
    NowPlayingModel model(source);
    NowPlayingFace face(&model, look);
    Environment env;
    env.now = QDateTime::fromSecsSinceEpoch(1'700'000'020);
    face.nextRedraw(env);
    const auto hold = face.frameHold(QRectF(), 1, env);
    const double interval = double(hold.count()) / 1000.0;
    // The layers made once per artwork and size are not part of a frame.
    {
        QPainter painter(&target);
        face.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
    for (auto _ : state) {
        env.now = env.now->addMSecs(hold.count());
        QPainter painter(&target);
        face.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
    reportShare(state, interval);
}

// A frame as the display paints it: only the region the face says changed
// (the whole when `whole`), then that region copied on to the screen as the
// window's flush does, rectangle by rectangle.
void hostFrame(benchmark::State &state, FaceStyle look, bool whole)
{
    const QSize size(1920, 1080);
    const QRectF bounds{QPointF(), QSizeF(size)};
    QImage target(size, QImage::Format_RGB32);
    QImage screen(size, QImage::Format_RGB32);
    StillSource source;
    NowPlayingModel model(source);
    NowPlayingFace face(&model, look);
    Environment env;
    env.now = QDateTime::fromSecsSinceEpoch(1'700'000'020);
    env.isCurrentFace = true;
    face.nextRedraw(env);
    const auto hold = face.frameHold(QRectF(), 1, env);
    const double interval = double(hold.count()) / 1000.0;
    {
        QPainter painter(&target);
        face.paint(painter, bounds, env);
    }
    // Past the artwork's blend.
    env.now = env.now->addSecs(2);
    qint64 parts = 0;
    // The process's time spent on frames where only the picture turns and
    // on those where the backdrop steps, paint and copy, apart.
    double partSeconds = 0;
    double stepSeconds = 0;
    qint64 turns = 0;
    qint64 steps = 0;
    // And on the copies to the screen, all frames.
    double flushSeconds = 0;
    const auto processSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        env.now = env.now->addMSecs(hold.count());
        const double started = processSeconds();
        // Grown by a pixel for the drift's fractions, as the display does.
        const QRegion region = whole ? QRegion(target.rect())
                                     : Regions::grown(face.frameDirtyRegion(bounds, env), 1)
                                           & target.rect();
        const bool part = region != QRegion(target.rect());
        // A frame where the backdrop steps, repainted whole or not.
        const bool step = face.frameDirtyRect(bounds, env) == bounds;
        {
            QPainter painter(&target);
            if (part) {
                painter.setClipRegion(region);
                ++parts;
            }
            face.paint(painter, bounds, env);
        }
        const double painted = processSeconds();
        {
            QPainter flush(&screen);
            flush.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &rect : region)
                flush.drawImage(rect.topLeft(), target, rect);
        }
        flushSeconds += processSeconds() - painted;
        if (step && !whole) {
            stepSeconds += processSeconds() - started;
            ++steps;
        } else if (!whole) {
            partSeconds += processSeconds() - started;
            ++turns;
        }
    }
    reportShare(state, interval);
    state.counters["part_share"] = double(parts) / double(std::max<qint64>(1, state.iterations()));
    state.counters["copy_ms"] = 1000 * flushSeconds
                                / double(std::max<qint64>(1, state.iterations()));
    if (turns > 0)
        state.counters["part_ms"] = 1000 * partSeconds / double(turns);
    if (steps > 0)
        state.counters["step_ms"] = 1000 * stepSeconds / double(steps);
}

// Smooth artwork for a turning disc `side` pixels across.
QImage gradientContent(int side)
{
    QImage content(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&content);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(200, 60, 40));
    gradient.setColorAt(1, QColor(30, 60, 160));
    p.fillRect(content.rect(), gradient);
    return content;
}

// A disc of grey `level`, `radius` pixels, in the middle of a clear square.
QImage greyDisc(int side, qreal radius, int level)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(level, level, level));
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

// The turning disc's own work at one angle, for a disc the size the face
// shows at 1080 rows: how the turned reads walk memory shows here.
void turnDisc(benchmark::State &state, double degrees)
{
    constexpr int Side = 1000;
    const QPointF centre(Side / 2.0, Side / 2.0);
    const auto still = [&](int level) {
        QImage image = greyDisc(Side, 400, level);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        QRadialGradient light(centre, 400);
        light.setColorAt(0, QColor(255, 255, 255, 20));
        light.setColorAt(1, QColor(255, 255, 255, 90));
        p.setBrush(light);
        p.drawEllipse(centre, 400, 400);
        return image;
    };
    TurningLayer layer;
    layer.build(still(0), still(TurningLayer::Grey), still(255), gradientContent(Side), centre);
    double angle = degrees;
    for (auto _ : state) {
        // A hair further each time, so every frame is turned afresh.
        angle = angle == degrees ? degrees + 0.01 : degrees;
        benchmark::DoNotOptimize(layer.frame(angle).constBits());
    }
    state.counters["ns_per_pixel"] = benchmark::Counter(double(layer.turningPixels())
                                                            * double(state.iterations()) / 1e9,
                                                        benchmark::Counter::kIsRate
                                                            | benchmark::Counter::kInvert);
}

// A disc's part frames alone: its turning pixels drawn straight into a
// screen-sized target through a clip of bands around a clear hub, as the
// face's part frames clip it, what lies under it laid back. With `step`,
// the frames where the backdrop steps: the whole disc drawn over a new
// backdrop, which it keeps where the part frames repaint.
void turnDiscPart(benchmark::State &state, bool step)
{
    constexpr int Side = 1000;
    constexpr int Hub = 60;
    const QPointF centre(Side / 2.0, Side / 2.0);
    const auto still = [&](int level) {
        QImage image = greyDisc(Side, 450, level);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawEllipse(centre, Hub, Hub);
        return image;
    };
    TurningLayer layer;
    layer.build(still(0), still(TurningLayer::Grey), still(255), gradientContent(Side), centre);
    const QPoint corner(460, 40);
    QRegion region;
    for (int y = 0; y < Side; y += 16) {
        const double dy = std::max(std::abs(y - centre.y()), std::abs(y + 16 - centre.y()));
        const int half = dy >= 450 ? 450 : int(std::ceil(std::sqrt(450.0 * 450 - dy * dy))) + 8;
        region += QRect(corner.x() + Side / 2 - half, corner.y() + y, 2 * half, 16);
    }
    region -= QRect(corner + QPoint(Side / 2 - Hub + 4, Side / 2 - Hub + 4),
                    QSize(2 * Hub - 8, 2 * Hub - 8));
    QImage target(1920, 1080, QImage::Format_RGB32);
    target.fill(QColor(30, 30, 30));
    double angle = 0;
    {
        QPainter painter(&target);
        layer.drawInto(painter, corner, angle, 1, region);
    }
    quint64 under = 1;
    for (auto _ : state) {
        angle += 4;
        QPainter painter(&target);
        if (step)
            ++under;
        else
            painter.setClipRegion(region);
        layer.drawInto(painter, corner, angle, under, region);
    }
    state.counters["rects"] = double(region.rectCount());
}

void anchorFill(benchmark::State &state)
{
    QImage target(1920, 1080, QImage::Format_RGB32);
    int shade = 0;
    for (auto _ : state) {
        target.fill(QColor(shade, shade, shade));
        shade = (shade + 1) % 256;
    }
    reportShare(state, 1.0 / 30);
}

} // namespace

BENCHMARK(anchorFill)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(faceFrame, cover, FaceStyle::Cover)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(faceFrame, vinyl, FaceStyle::Vinyl)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(faceFrame, disc, FaceStyle::Disc)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(hostFrame, vinyl_whole, FaceStyle::Vinyl, true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(hostFrame, vinyl_dirty, FaceStyle::Vinyl, false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(hostFrame, disc_whole, FaceStyle::Disc, true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(hostFrame, disc_dirty, FaceStyle::Disc, false)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDiscPart, part, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDiscPart, step, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDisc, at0, 0.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDisc, at45, 45.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDisc, at90, 90.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(turnDisc, at137, 137.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
