#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Kit/Environment.h"
#include "Faces/NowPlaying/NowPlayingFace.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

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
