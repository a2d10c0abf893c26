#include "Core/Photos/PhotosLibrary.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/ContinuousSleep.h"
#include "Faces/Photos/PhotosSlideshow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace std::chrono;

namespace {

constexpr int FolderSize = 5000;
constexpr int ScreenPixels = 1920;

// A folder of 5,000 pictures in a few sub-folders: hard links to one
// 4000 × 3000 photo-like JPEG, so the disk holds it once.
struct PictureFolder
{
    QTemporaryDir dir;
    QString first;

    PictureFolder()
    {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        painter.fillRect(photo.rect(), gradient);
        painter.end();
        first = dir.path() + QStringLiteral("/original.jpg");
        photo.save(first, "JPEG", 85);
        for (int i = 1; i < FolderSize; ++i) {
            const QString folder = dir.path() + QStringLiteral("/roll%1").arg(i % 10);
            QDir().mkpath(folder);
            const QString name = folder + QStringLiteral("/IMG_%1.jpg").arg(i);
            ::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData());
        }
    }
};

PictureFolder &folder()
{
    static PictureFolder instance;
    return instance;
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The anchor: decoding one picture at the screen's size.
void BM_DecodeOnePicture(benchmark::State &state)
{
    const QString path = folder().first;
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotosLibrary::image(path, ScreenPixels));
}
BENCHMARK(BM_DecodeOnePicture)->Unit(benchmark::kMillisecond);

// From showing the face to the first picture of a 5,000-picture folder:
// the walk, one decode, and the hand-over to the main thread.
void BM_FirstPictureOfFolder(benchmark::State &state)
{
    QTemporaryDir settings;
    Defaults defaults(settings.path());
    defaults.setString(PhotosSlideshow::SourceKey, QStringLiteral("folder"));
    defaults.setString(PhotosSlideshow::FolderKey, folder().dir.path());
    defaults.setInteger(PhotosSlideshow::IntervalKey, 30);
    folder();
    for (auto _ : state) {
        PhotosSlideshow show(defaults);
        show.follow(true, ScreenPixels);
        if (!waitFor([&] { return show.state() == PhotosSlideshow::State::Picture; }))
            state.SkipWithError("no picture");
    }
}
BENCHMARK(BM_FirstPictureOfFolder)->Unit(benchmark::kMillisecond);

// A hundred picture changes: what the process holds afterwards, against
// what it held after the first.
void BM_HundredChanges(benchmark::State &state)
{
    QTemporaryDir settings;
    Defaults defaults(settings.path());
    defaults.setString(PhotosSlideshow::SourceKey, QStringLiteral("folder"));
    defaults.setString(PhotosSlideshow::FolderKey, folder().dir.path());
    defaults.setInteger(PhotosSlideshow::IntervalKey, 30);
    nanoseconds boot{0};
    for (auto _ : state) {
        auto *sleep = new ContinuousSleep([&boot] { return boot; }, nullptr);
        PhotosSlideshow show(defaults,
                             PhotosSlideshow::libraryLister(),
                             &PhotosLibrary::image,
                             sleep);
        sleep->setParent(&show);
        show.follow(true, ScreenPixels);
        waitFor([&] { return show.number() == 1; });
        const long before = residentKilobytes();
        long half = 0;
        for (int change = 2; change <= 100; ++change) {
            boot += seconds(30);
            sleep->recheck();
            waitFor([&] { return show.number() == change; });
            if (change == 50)
                half = residentKilobytes();
        }
        // The allocator's per-thread arenas warm up over the first changes;
        // flat means the second fifty add nothing.
        state.counters["rss_growth_kb"] = double(residentKilobytes() - before);
        state.counters["rss_growth_last_50_kb"] = double(residentKilobytes() - half);
    }
}
BENCHMARK(BM_HundredChanges)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
