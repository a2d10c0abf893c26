#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/WorkPool.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Lyrics/LyricStageView.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Sources/LyricsModel.h"
#include "Support/Fakes/FakeNowPlayingSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <ctime>

// Frames of the lyric stage while lines move, against one full-frame fill of
// the same target. core_pct is the share of one core at the look's rate:
// captions and spotlight at the display's 60 Hz, stardust capped at 60.

namespace {

const QDateTime Start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
constexpr double FrameSeconds = 1.0 / 60;
constexpr double SongStart = 4;
constexpr double SongEnd = 184;

// The words both songs sing, in order.
const QStringList Words{QStringLiteral("Under"),
                        QStringLiteral("the"),
                        QStringLiteral("silver"),
                        QStringLiteral("harbour"),
                        QStringLiteral("lights"),
                        QStringLiteral("tonight"),
                        QStringLiteral("we")};

// A line of six words every three seconds, sung back to back.
Lyrics song()
{
    const QStringList words = Words.mid(0, 6);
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

// A song as the host sees it: the Now Playing face in a lyric look, asked
// for its next frame the way the display asks, painting only when the face
// wants a frame. core_pct is the process's CPU time over the song against
// its length (main_pct the main thread's alone); fill_pct is, in the same
// run, one full-frame fill on every frame of a 60 Hz screen, and x_fill the
// ratio of the two; at_30_pct the share of frames held to 30 a second.
// The _host runs paint only the region the face reports changed and copy
// it on to a screen image, as the display does: part_share is the share of
// frames that were not whole, area_pct the average repainted share of the
// screen.

double cpuSeconds(clockid_t which)
{
    timespec now{};
    clock_gettime(which, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Every thread's: the raster engine spreads large fills over helper threads.
double processSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

constexpr double SongSeconds = 60;

// Lines every 2 to 4 s, of four to seven words, as a synced lyrics answer.
QByteArray songAnswer()
{
    static const double gaps[] = {2.0, 3.0, 4.0, 2.5, 3.5};
    QString lrc;
    int n = 0;
    for (double at = 1.5; at < SongSeconds; at += gaps[n++ % 5]) {
        const int count = 4 + n % 4;
        const int cs = int(std::lround(at * 100));
        lrc += QStringLiteral("[%1:%2.%3] %4\\n")
                   .arg(cs / 6000, 2, 10, QChar('0'))
                   .arg(cs / 100 % 60, 2, 10, QChar('0'))
                   .arg(cs % 100, 2, 10, QChar('0'))
                   .arg(Words.mid(0, count).join(u' '));
    }
    return QStringLiteral(
               R"([{"trackName":"Harbour Lights","artistName":"The Singers","duration":%1,"syncedLyrics":"%2"}])")
        .arg(SongSeconds + 20)
        .arg(lrc)
        .toUtf8();
}

// The song the bench plays, from its start, as a music player reports it.
NowPlayingInfo playingSong(std::optional<QByteArray> artwork)
{
    NowPlayingInfo info;
    info.title = QStringLiteral("Harbour Lights");
    info.artist = QStringLiteral("The Singers");
    info.app = QStringLiteral("rhythmbox");
    info.isSong = true;
    info.playing = true;
    info.duration = SongSeconds + 20;
    info.elapsed = 0;
    info.elapsedAt = double(Start.toSecsSinceEpoch());
    info.artwork = std::move(artwork);
    return info;
}

class ServedLyrics final : public LyricsFetch
{
public:
    QByteArray body = songAnswer();
    void get(const QUrl &, Done done) override { done({200, std::nullopt, body}); }
    void cancel() override {}
};

// A noisy square cover of a few megabytes, as large players send.
QByteArray cover()
{
    QImage image(1000, 1000, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x / 4, y / 4, int(noise.bounded(256)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the display asks the face on every frame besides the drawing (its
// next frame, how long to hold it, the ink of the controls, the spoken
// line), with a player that sends an 8 MB cover and a fresh copy of it in
// every reading, against one full-frame fill at 1080p.
void faceQueries(benchmark::State &state)
{
    FakeNowPlayingSource source;
    NowPlayingModel model(source);
    NowPlayingInfo info = playingSong(QByteArray(8 * 1024 * 1024, 'x'));
    model.setState(NowPlayingState::playing(info));
    ServedLyrics fetch;
    LyricsModel lyrics(fetch);
    NowPlayingFace face(&model, FaceStyle::Captions);
    face.setLyrics(&lyrics, nullptr);
    Environment env;
    env.isCurrentFace = true;
    env.now = Start.addSecs(10);
    const QRectF bounds(0, 0, 1920, 1080);
    QElapsedTimer waited;
    waited.start();
    while (lyrics.state().kind != LyricsModel::Kind::Found && waited.elapsed() < 10000) {
        face.nextRedraw(env);
        WorkPool::shared().waitForDone(100);
        QCoreApplication::processEvents();
    }
    // The next reading: equal bytes in a buffer of their own.
    info.elapsed = 0.001;
    info.artwork = QByteArray(info.artwork->constData(), info.artwork->size());
    model.setState(NowPlayingState::playing(info));

    QImage target(1920, 1080, QImage::Format_RGB32);
    constexpr int Fills = 50;
    const double fillFrom = processSeconds();
    for (int i = 0; i < Fills; ++i) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), QColor(i % 256, 0, 0));
    }
    const double fill = (processSeconds() - fillFrom) / Fills;

    const double from = processSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(face.nextRedraw(env));
        benchmark::DoNotOptimize(face.frameHold(bounds, 1, env));
        benchmark::DoNotOptimize(face.ink(env));
        benchmark::DoNotOptimize(face.accessibleName(env));
    }
    const double each = (processSeconds() - from) / double(state.iterations());
    state.counters["x_fill"] = fill > 0 ? each / fill : 0;
}

void songAverage(benchmark::State &state, FaceStyle look, bool asHost)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const QRectF bounds{QPointF(), QSizeF(size)};
    QImage target(size, QImage::Format_RGB32);

    FakeNowPlayingSource source;
    NowPlayingModel model(source);
    model.setState(NowPlayingState::playing(playingSong(cover())));
    ServedLyrics fetch;
    LyricsModel lyrics(fetch);
    NowPlayingFace face(&model, look);
    face.setLyrics(&lyrics, nullptr);

    Environment env;
    env.isCurrentFace = true;
    env.now = Start;
    // The lyrics answer and the backdrop both arrive from workers.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QPainter painter(&target);
        face.paint(painter, bounds, env);
        painter.end();
        WorkPool::shared().waitForDone(100);
        QCoreApplication::processEvents();
        if (lyrics.state().kind == LyricsModel::Kind::Found && waited.elapsed() > 500)
            break;
    }
    if (lyrics.state().kind != LyricsModel::Kind::Found) {
        state.SkipWithError("the lyrics never arrived");
        return;
    }

    // The same run's anchor: full-frame fills.
    constexpr int Fills = 120;
    const double fillFrom = processSeconds();
    for (int i = 0; i < Fills; ++i) {
        QPainter painter(&target);
        painter.fillRect(QRect(QPoint(), size), QColor(i % 256, 0, 0));
    }
    const double fillPerFrame = (processSeconds() - fillFrom) / Fills;

    constexpr double Screen = 1.0 / 60;
    double cpu = 0;
    double mainCpu = 0;
    int frames = 0;
    int slowed = 0;
    QImage screen(size, QImage::Format_RGB32);
    const QRegion whole(QRect(QPoint(), size));
    double parts = 0;
    double area = 0;
    for (auto _ : state) {
        double t = 0;
        const double from = processSeconds();
        const double mainFrom = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        while (t < SongSeconds) {
            env.now = Start.addMSecs(qint64(std::lround(t * 1000)));
            if (asHost) {
                // As the display paints: only what the face reports changed,
                // then that much copied on to the screen.
                const QRegion region = face.frameDirtyRegion(bounds, env) & whole;
                QPainter painter(&target);
                if (region != whole) {
                    painter.setClipRegion(region);
                    ++parts;
                }
                face.paint(painter, bounds, env);
                painter.end();
                QPainter flush(&screen);
                flush.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect &rect : region) {
                    flush.drawImage(rect.topLeft(), target, rect);
                    area += double(rect.width()) * rect.height();
                }
            } else {
                QPainter painter(&target);
                face.paint(painter, bounds, env);
            }
            ++frames;
            const Redraw next = face.nextRedraw(env);
            if (next != Redraw::NextFrame) {
                t = SongSeconds;
                break;
            }
            const auto hold = face.frameHold(bounds, 1, env);
            if (hold >= LyricStage::FramePace::Dropped && hold.count() < 100)
                ++slowed;
            t += std::max(Screen, double(hold.count()) / 1000);
        }
        cpu += processSeconds() - from;
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainFrom;
    }
    const double runs = double(state.iterations());
    const double corePct = cpu / runs / SongSeconds * 100;
    const double fillPct = fillPerFrame / Screen * 100;
    state.counters["core_pct"] = corePct;
    state.counters["main_pct"] = mainCpu / runs / SongSeconds * 100;
    state.counters["fill_pct"] = fillPct;
    state.counters["x_fill"] = fillPct > 0 ? corePct / fillPct : 0;
    state.counters["frames"] = frames / runs;
    state.counters["at_30_pct"] = frames > 0 ? 100.0 * slowed / frames : 0;
    if (asHost && frames > 0) {
        state.counters["part_share"] = parts / frames;
        state.counters["area_pct"] = 100.0 * area / frames / (double(size.width()) * size.height());
    }
}

} // namespace

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)
BENCHMARK(fullFill)->SIZES;
BENCHMARK_CAPTURE(stageFrame, captions, FaceStyle::Captions)->SIZES;
BENCHMARK_CAPTURE(stageFrame, spotlight, FaceStyle::Spotlight)->SIZES;
BENCHMARK_CAPTURE(stageFrame, stardust, FaceStyle::Stardust)->SIZES;
BENCHMARK(faceQueries)->Unit(benchmark::kMicrosecond);

// One pass through 60 s of a song per look at 1080p.
#define SONG Args({1920, 1080})->Iterations(1)->Unit(benchmark::kSecond)
BENCHMARK_CAPTURE(songAverage, captions, FaceStyle::Captions, false)->SONG;
BENCHMARK_CAPTURE(songAverage, spotlight, FaceStyle::Spotlight, false)->SONG;
BENCHMARK_CAPTURE(songAverage, stardust, FaceStyle::Stardust, false)->SONG;
BENCHMARK_CAPTURE(songAverage, captions_host, FaceStyle::Captions, true)->SONG;
BENCHMARK_CAPTURE(songAverage, spotlight_host, FaceStyle::Spotlight, true)->SONG;
BENCHMARK_CAPTURE(songAverage, stardust_host, FaceStyle::Stardust, true)->SONG;
