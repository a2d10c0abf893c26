#include "Faces/Environment.h"
#include "Faces/Fonts.h"
#include "Faces/MascotView.h"

#include <QApplication>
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

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
