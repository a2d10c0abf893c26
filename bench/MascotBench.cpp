#include "Faces/Kit/Environment.h"
#include "Faces/Owl/MascotView.h"
#include "Faces/Owl/OwlFrames.h"
#include "Support/GifWriter.h"

#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

// One animation frame of a moving owl: the picture is kept, so this is motion,
// z's and confetti. Sizes: the corner owl and the buddy face at 1080 and 2160.
static void owlFrame(benchmark::State &state)
{
    const int side = int(state.range(0));
    const auto mood = MascotMood(state.range(1));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    MascotView owl(mood);
    Environment env;
    QDateTime now(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc());
    {
        QPainter painter(&image); // the picture is drawn once, before the frames
        owl.paint(painter, image.rect(), env);
    }
    for (auto _ : state) {
        env.now = now = now.addMSecs(33);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        owl.paint(painter, image.rect(), env);
    }
}
BENCHMARK(owlFrame)
    ->Args({240, int(MascotMood::Celebrating)})
    ->Args({1080, int(MascotMood::Celebrating)})
    ->Args({2160, int(MascotMood::Celebrating)})
    ->Args({1080, int(MascotMood::Sleeping)})
    ->Unit(benchmark::kMillisecond);

// Drawing the picture afresh, as after a resize or a change of mood.
static void owlPicture(benchmark::State &state)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    Environment env;
    env.isCurrentFace = false;
    int round = 0;
    for (auto _ : state) {
        MascotView owl(MascotMood(round++ % 6));
        QPainter painter(&image);
        owl.paint(painter, image.rect(), env);
    }
}
BENCHMARK(owlPicture)->Arg(240)->Arg(1080)->Unit(benchmark::kMillisecond);

// A four-frame loop the size of a full-screen buddy owl: a flat owl shape
// that bobs, in the few colours a GIF holds.
static const QByteArray &bobbingLoop()
{
    static const QByteArray data = [] {
        QList<GifFrame> frames;
        for (int i = 0; i < 4; ++i) {
            QImage image(1080, 1080, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::NoPen);
            painter.translate(0, 12 * i);
            painter.setBrush(QColor(0x7a, 0x52, 0x36));
            painter.drawEllipse(QRect(200, 300, 680, 700));
            painter.setBrush(QColor(0xf6, 0xe2, 0xbd));
            painter.drawEllipse(QRect(380, 600, 320, 360));
            painter.setBrush(Qt::white);
            painter.drawEllipse(QRect(330, 380, 180, 180));
            painter.drawEllipse(QRect(570, 380, 180, 180));
            frames.append({image, 8});
        }
        return gifData(frames);
    }();
    return data;
}

// The frame player with nothing kept: every frame is decoded at the shown
// size and outlined, the next one read on from the last.
static void owlFramesDecode(benchmark::State &state)
{
    const int pixels = int(state.range(0));
    OwlFrames frames(QStringLiteral("owl-idle"), bobbingLoop(), 0);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames.frame(t, pixels));
        t += 0.08;
    }
}
BENCHMARK(owlFramesDecode)->Arg(240)->Arg(1080)->Unit(benchmark::kMillisecond);

// Our own owl as the still picture, drawn and outlined, as for a new pose.
static void owlFramesStill(benchmark::State &state)
{
    const int pixels = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        OwlFrames frames(MascotMood(round++ % 6), false);
        benchmark::DoNotOptimize(frames.frame(0, pixels));
    }
}
BENCHMARK(owlFramesStill)->Arg(240)->Arg(1080)->Unit(benchmark::kMillisecond);

// A tick that lands on the frame already shown.
static void owlFramesSameFrame(benchmark::State &state)
{
    OwlFrames frames(QStringLiteral("owl-idle"), bobbingLoop(), OwlFrames::DefaultKeptBytes);
    frames.frame(0, 1080);
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(frames.frame(t, 1080));
        t += 0.0001;
        if (t >= 0.08)
            t = 0;
    }
}
BENCHMARK(owlFramesSameFrame);
