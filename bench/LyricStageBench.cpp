#include "Faces/Kit/Environment.h"
#include "Faces/Lyrics/LyricStageView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

// Frames of the lyric stage while lines move, against one full-frame fill of
// the same target. core_pct is the share of one core at the look's rate:
// captions and spotlight at the display's 60 Hz, stardust capped at 60.

namespace {

const QDateTime Start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
constexpr double FrameSeconds = 1.0 / 60;
constexpr double SongStart = 4;
constexpr double SongEnd = 184;

// A line of six words every three seconds, sung back to back.
Lyrics song()
{
    static const QStringList words{QStringLiteral("Under"),
                                   QStringLiteral("the"),
                                   QStringLiteral("silver"),
                                   QStringLiteral("harbour"),
                                   QStringLiteral("lights"),
                                   QStringLiteral("tonight")};
    Lyrics lyrics;
    for (double at = SongStart; at < SongEnd; at += 3) {
        Lyrics::Line line{at, at + 3, {}, true};
        for (int i = 0; i < words.size(); ++i)
            line.pieces.append({words.at(i) + u' ', at + i * 0.45, at + i * 0.45 + 0.4});
        lyrics.lines.append(line);
    }
    return lyrics;
}

void reportShare(benchmark::State &state, double intervalSeconds)
{
    state.counters["core_pct"] = benchmark::Counter(double(state.iterations()) * intervalSeconds
                                                        / 100.0,
                                                    benchmark::Counter::kIsRate
                                                        | benchmark::Counter::kInvert);
}

void stageFrame(benchmark::State &state, FaceStyle look)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_RGB32);
    LyricStageView stage(look);
    LyricStageView::Inputs inputs;
    inputs.info.title = QStringLiteral("Harbour Lights");
    inputs.info.artist = QStringLiteral("The Singers");
    inputs.info.playing = true;
    inputs.info.duration = 200;
    inputs.info.elapsed = 0;
    inputs.info.elapsedAt = double(Start.toSecsSinceEpoch());
    inputs.lyrics = {LyricsModel::Kind::Found, song()};
    stage.setInputs(inputs);
    Environment env;
    const QRectF bounds{QPointF(), QSizeF(size)};
    double t = SongStart + 1;
    // The backdrop paints off the main thread: let it land first.
    for (int i = 0; i < 20; ++i) {
        env.now = Start.addMSecs(qint64(t * 1000));
        QPainter painter(&target);
        stage.paint(painter, bounds, env);
        painter.end();
        QThread::msleep(25);
        QCoreApplication::processEvents();
    }
    for (auto _ : state) {
        t += FrameSeconds;
        if (t > SongEnd)
            t = SongStart + 1;
        env.now = Start.addMSecs(qint64(t * 1000));
        QPainter painter(&target);
        stage.paint(painter, bounds, env);
    }
    reportShare(state, FrameSeconds);
}

// The anchor: one opaque fill of the whole frame.
void fullFill(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage target(size, QImage::Format_RGB32);
    int shade = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(QRect(QPoint(), size), QColor(shade, shade, shade));
        shade = (shade + 1) % 256;
    }
    reportShare(state, FrameSeconds);
}

} // namespace

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(fullFill)->SIZES;
BENCHMARK_CAPTURE(stageFrame, captions, FaceStyle::Captions)->SIZES;
BENCHMARK_CAPTURE(stageFrame, spotlight, FaceStyle::Spotlight)->SIZES;
BENCHMARK_CAPTURE(stageFrame, stardust, FaceStyle::Stardust)->SIZES;
