/*
 * Times three small pieces of drawing and text: a whole sample item frame at two screen sizes, one
 * named symbol in a 200 by 200 image, and a time text for a German locale with seconds shown. Only
 * the time text gets new input on each pass.
 */
#include "Core/Time/DateText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Support/Fakes/SampleItem.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

static void sampleItemFrame(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    SampleItem item;
    Environment env;
    env.now = QDateTime(QDate(2024, 3, 1), QTime(10, 8), QTimeZone::utc());
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        item.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    }
}
BENCHMARK(sampleItemFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

static void symbolDraw(benchmark::State &state)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        Symbols::draw(painter, QRectF(20, 20, 160, 160), "cloud.sun.fill", QColor(255, 159, 10));
    }
}
BENCHMARK(symbolDraw)->Unit(benchmark::kMicrosecond);

static void timeOfDay(benchmark::State &state)
{
    const QLocale locale(QLocale::German, QLocale::Germany);
    int second = 0;
    for (auto _ : state) {
        // Nothing reads the returned text; DoNotOptimize keeps the compiler from dropping it as
        // unused.
        benchmark::DoNotOptimize(
            DateText::time(QTime(10, 8, second), locale, true, DateText::Seconds::Shown));
        // Wraps from 59 to 0, since a QTime with second 60 is invalid.
        second = (second + 1) % 60;
    }
}
BENCHMARK(timeOfDay)->Unit(benchmark::kMicrosecond);
