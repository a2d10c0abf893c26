/*
 * Tests the backdrop that shows a picture or a video from a file, from loading through blur and
 * dimming to playback and memory. Becoming visible starts the load, and changed() tells that there
 * is something new to draw; hiding cancels a load in progress but keeps media that is already
 * open. Painting prepares the image with night tint, blur and dim. Most checks render into an
 * image and compare pixels, so they need a running event loop for loads and frames.
 */
#include "Faces/Backdrops/FileBackdrop.h"

#include "Core/Look/NightDimmed.h"
#include "Core/WorkPool.h"
#include "Faces/Backdrops/BackdropPower.h"
#include "Faces/Kit/Environment.h"
#include "Platform/HeapMemory.h"
#include "Support/Fakes/FakeBatterySource.h"
#include "Support/Fakes/FakePowerState.h"
#include "Support/LinkedVideo.h"
#include "Support/Render.h"
#include "Support/ResidentMemory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The order of the members matters: power refers to the two fakes, so they have to be built before
// it and destroyed after it.
struct Power
{
    FakeBatterySource battery;
    FakePowerState state;
    BackdropPower power{battery, state};
};

// Fills the left half with one colour and the right half with the other; with an odd width the
// extra column goes to the right. Painting is ended before the image is saved.
QString savePicture(const QString &path, QColor left, QColor right, QSize size = {200, 100})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()),
                     right);
    painter.end();
    image.save(path);
    return path;
}

FileBackdrop::Request photoRequest(const QString &path)
{
    // The limit of 400 lies above the 200 pixels that savePicture uses by default, so these
    // pictures are not reduced while loading.
    return {Backdrop::Photo, QUrl::fromLocalFile(path), 400, 0};
}

// Shows the backdrop and waits for its file to open.
bool showAndLoad(FileBackdrop &backdrop)
{
    // The spy has to exist before setVisible(), and its count is checked before waiting, because
    // wait() sees only later signals.
    QSignalSpy changed(&backdrop, &FileBackdrop::changed);
    backdrop.setVisible(true);
    return changed.count() > 0 || changed.wait(10000);
}

// Moves from a at t = 0 to b at t = 1 in each channel. White towards black at 0.55 gives 1 - 0.55,
// a grey of 0.45.
QColor mixed(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Compares channel by channel and leaves alpha out. The tolerance absorbs rounding in blending.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(FileBackdrop, dimIsExactByDayAndAtLeastEightTenthsAtNight)
{
    struct Case
    {
        const char *name;
        double dim;
        bool night;
        double opacity;
    };
    // Night applies a floor of 0.8: 0.1 is raised to it, while 0.9 is already darker and stays.
    const Case cases[] = {
        {"day keeps a light dim", 0.1, false, 0.1},
        {"day keeps the default", 0.55, false, 0.55},
        {"night raises a light dim", 0.1, true, 0.8},
        {"night keeps a darker dim", 0.9, true, 0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(FileBackdrop::dimOpacity(c.dim, c.night), c.opacity);
    }
}

TEST(FileBackdrop, pictureIsDimmedTowardsTheBackground)
{
    QTemporaryDir dir;
    const QString path = savePicture(dir.filePath("white.png"), Qt::white, Qt::white);
    Power power;
    struct Case
    {
        const char *name;
        Theme theme;
        double dim;
        double expectedOpacity;
    };
    const Case cases[] = {
        {"day", Theme::dark(), 0.1, 0.1},
        {"day, default dim", Theme::slate(), 0.55, 0.55},
        {"night", Theme::night(), 0.1, 0.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileBackdrop backdrop(photoRequest(path), power.power);
        backdrop.setDim(c.dim);
        ASSERT_TRUE(showAndLoad(backdrop));
        Environment env;
        env.theme = c.theme;
        const QImage image = render({160, 90}, backdrop, env);
        // The picture is tinted for the theme first and then mixed with the background by the dim.
        // The other order would tint the background as well.
        const QColor picture = nightDimmed(QColor(Qt::white), c.theme);
        const QColor expected = mixed(picture, c.theme.background.toColor(), c.expectedOpacity);
        // The centre and two opposite corners. A 2:1 picture fitted inside 160x90 would be 160x80
        // and leave bare strips at the top and bottom, so the corners show that it covers the
        // view.
        for (QPoint p : {QPoint(80, 45), QPoint(0, 0), QPoint(159, 89)}) {
            EXPECT_TRUE(near(image.pixelColor(p), expected))
                << p.x() << "," << p.y() << " " << image.pixelColor(p).name().toStdString()
                << " expected " << expected.name().toStdString();
        }
    }
}

TEST(FileBackdrop, blurKeepsEdgesOpaqueAndStaysInItsFrame)
{
    QTemporaryDir dir;
    const QString path = savePicture(dir.filePath("halves.png"), Qt::red, Qt::blue);
    Power power;
    FileBackdrop backdrop(photoRequest(path), power.power);
    // Without dimming, the colours below are those of the picture and its blur alone.
    backdrop.setDim(0);
    backdrop.setBlur(12);
    ASSERT_TRUE(showAndLoad(backdrop));
    const Environment env;
    QImage image(QSize(240, 140), QImage::Format_ARGB32_Premultiplied);
    // A colour that neither half nor a mix of the two can produce, so any pixel that differs from
    // it was painted by the backdrop.
    const QColor canvas(1, 254, 3);
    image.fill(canvas);
    QPainter painter(&image);
    backdrop.paint(painter, QRectF(20, 20, 200, 100), env);
    painter.end();
    // The painted area must equal the frame exactly: a blur spilling over would widen it, and a
    // faded edge could show the canvas through.
    EXPECT_EQ(inkBounds(image, canvas), QRect(20, 20, 200, 100));
    // The corners keep the picture's own colour: nothing transparent and no
    // background crept in at the edges.
    EXPECT_TRUE(near(image.pixelColor(20, 20), Qt::red, 6))
        << image.pixelColor(20, 20).name().toStdString();
    // The last pixel of the frame, since 20 + 200 - 1 is 219 and 20 + 100 - 1 is 119.
    EXPECT_TRUE(near(image.pixelColor(219, 119), Qt::blue, 6));
    // The middle is blurred: a mix of both halves.
    const QColor middle = image.pixelColor(120, 70);
    // Unblurred, this pixel would be pure red or pure blue, with the other channel at 0. Asking
    // for more than 40 in both proves the mix without fixing the exact blur curve.
    EXPECT_GT(middle.red(), 40);
    EXPECT_GT(middle.blue(), 40);
}

TEST(FileBackdrop, missingFileDrawsNothingUntilItReturns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("later.png");
    Power power;
    FileBackdrop backdrop(photoRequest(path), power.power);
    QSignalSpy changed(&backdrop, &FileBackdrop::changed);
    backdrop.setVisible(true);
    ASSERT_TRUE(backdrop.isLoading());
    // Keeps the event loop running until the load has ended. The failure shows as no longer
    // loading and still without media.
    QTRY_VERIFY_WITH_TIMEOUT(!backdrop.isLoading(), 10000);
    EXPECT_FALSE(backdrop.media().has_value());
    const Environment env;
    EXPECT_TRUE(inkBounds(render({160, 90}, backdrop, env), env.theme.background.toColor()).isEmpty())
        << "no dimming layer either";

    savePicture(path, Qt::white, Qt::white);
    // The new file is not noticed by itself; hiding and showing again is what starts another
    // attempt.
    backdrop.setVisible(false);
    ASSERT_TRUE(showAndLoad(backdrop));
    ASSERT_TRUE(backdrop.media().has_value());
    EXPECT_FALSE(
        inkBounds(render({160, 90}, backdrop, env), env.theme.background.toColor()).isEmpty());

    // Once open it is kept while hidden, and not read again on showing.
    QFile::remove(path);
    backdrop.setVisible(false);
    backdrop.setVisible(true);
    EXPECT_FALSE(backdrop.isLoading());
    EXPECT_TRUE(backdrop.media().has_value());
}

TEST(FileBackdrop, hiddenBackdropsDoNotLoad)
{
    QTemporaryDir dir;
    const QString path = savePicture(dir.filePath("white.png"), Qt::white, Qt::white);
    Power power;
    FileBackdrop backdrop(photoRequest(path), power.power);
    // Building the backdrop loads nothing; that waits for setVisible(true).
    EXPECT_FALSE(backdrop.isLoading());
    // Hiding during a load cancels it: nothing arrives afterwards.
    backdrop.setVisible(true);
    backdrop.setVisible(false);
    // Lets the worker finish and then delivers anything it queued. Checking straight after the
    // cancel would pass even if a late result still came through.
    WorkPool::shared().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(backdrop.media().has_value());
}

TEST(FileBackdrop, videoPlaysUnderTheMotionRuleAndFreezesWithoutGoingAway)
{
    Power power;
    // Unplugged but well above 20 %, so the video may play at first and the battery step below can
    // stop it.
    power.battery.set(BatterySource::Reading{60, false, false});
    const QUrl url = QUrl::fromLocalFile(QStringLiteral(VELMARCH_TEST_DATA "/backdrops/clip.webm"));
    FileBackdrop backdrop({Backdrop::Video, url, 0, 0}, power.power, nullptr, linkedVideo);
    QSignalSpy changed(&backdrop, &FileBackdrop::changed);
    backdrop.setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(backdrop.media().has_value(), 10000);
    EXPECT_TRUE(backdrop.isVideoPlaying());
    // Frames arrive and are drawn.
    const Environment env;
    // Renders again on each try, because opening the media comes before the first decoded frame.
    QTRY_VERIFY_WITH_TIMEOUT(!inkBounds(render({160, 90}, backdrop, env),
                                        env.theme.background.toColor())
                                  .isEmpty(),
                             10000);

    struct Step
    {
        const char *name;
        std::function<void()> change;
        bool playing;
    };
    // The steps build on each other. Each stop but the last is lifted by the step after it, so a
    // false is caused by one condition at a time.
    const Step steps[] = {
        {"battery at 20 %",
         [&] {
             power.battery.set(BatterySource::Reading{20, false, false});
             power.state.announcePowerSource();
         },
         false},
        {"plugged in",
         [&] {
             power.battery.set(BatterySource::Reading{20, true, true});
             power.state.announcePowerSource();
         },
         true},
        {"reduce motion", [&] { backdrop.setReduceMotion(true); }, false},
        {"motion again", [&] { backdrop.setReduceMotion(false); }, true},
        {"low-power mode", [&] { power.state.setLowPower(true); }, false},
        {"normal power", [&] { power.state.setLowPower(false); }, true},
        {"covered by a face", [&] { backdrop.setVisible(false); }, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(backdrop.isVideoPlaying(), s.playing);
        // Stopping must not drop the media, or the backdrop would vanish and have to load again
        // when motion returns.
        EXPECT_TRUE(backdrop.media().has_value()) << "paused, never removed";
    }
}

// A full-HD video turned off hands its pipeline's and its frames' memory
// back; what may stay is the libraries it loaded. Kept, it grew by tens of
// megabytes with every showing.
TEST(FileBackdrop, aVideoTurnedOffGivesItsMemoryBack)
{
    // As the application's main does.
    HeapMemory::keepPoolsFew();
    Power power;
    power.battery.set(BatterySource::Reading{60, true, true});
    const QUrl url = QUrl::fromLocalFile(
        QStringLiteral(VELMARCH_TEST_DATA "/backdrops/clip-1080p.webm"));
    const Environment env;
    // One full showing. The backdrop is owned by the lambda and destroyed when it returns, which
    // is the turning off that the test measures. The spy is declared later and so goes first. A
    // failed assertion leaves the lambda, not the test.
    auto playAndTurnOff = [&] {
        auto backdrop
            = std::make_unique<FileBackdrop>(FileBackdrop::Request{Backdrop::Video, url, 0, 0},
                                             power.power,
                                             nullptr,
                                             linkedVideo);
        QSignalSpy changed(backdrop.get(), &FileBackdrop::changed);
        backdrop->setVisible(true);
        // A second of frames, each drawn.
        for (int frame = 0; frame < 30; ++frame) {
            // A stalled video ends the loop after ten seconds instead of waiting that long for
            // each remaining frame.
            if (!changed.wait(10000))
                break;
            render({960, 540}, *backdrop, env);
        }
        ASSERT_TRUE(backdrop->isVideoPlaying());
    };
    // The first showing loads the libraries and plugins for good.
    playAndTurnOff();
    // Measured after the first showing, so that the libraries are part of the baseline and only
    // growth from repeated showings counts.
    const qint64 before = residentMegabytes();
    for (int showing = 0; showing < 3; ++showing)
        playAndTurnOff();
    // The allowance covers three showings together, so each may leave fewer than seven megabytes
    // on average. Resident memory belongs to the whole process and varies a little, which is why
    // it is not 0.
    EXPECT_LT(residentMegabytes() - before, 20) << "from " << before << " MB";
}

TEST(FileBackdrop, preparingFrameAfterFrameInKeptMemoryMatchesAFreshStart)
{
    // Video frames are prepared into memory kept from the frame before; a
    // frame must come out as if prepared on its own, whatever came before
    // and whether or not the caller still holds the last result.
    auto frame = [](QSize size, int seed) {
        // The seed enters red and green, so frames of the same size differ and leftovers of an
        // earlier one would show. At x = 100, red is 44 for seed 3 (300 % 256) and 244 for seed 5
        // (500 % 256).
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * seed) % 256, (y * 7 + seed) % 256, (x + y) % 256));
        }
        return image;
    };
    struct Case
    {
        const char *name;
        QImage source;
        QSize view;
        double blur;
        double reduction;
        Theme theme;
    };
    // The order is the test. Two frames of the same size reuse the memory directly, another size
    // makes it unfit, the rows without blur take a different path twice, and the last row returns
    // to the first size under another theme.
    const Case cases[] = {
        {"blurred, reduced", frame({160, 90}, 3), {320, 180}, 12, 0.25, Theme::dark()},
        {"next frame", frame({160, 90}, 5), {320, 180}, 12, 0.25, Theme::dark()},
        {"another size", frame({90, 160}, 9), {200, 300}, 12, 0.25, Theme::light()},
        {"no blur", frame({64, 48}, 11), {64, 48}, 0, 1.0, Theme::dark()},
        {"no blur again", frame({64, 48}, 13), {64, 48}, 0, 1.0, Theme::dark()},
        {"at night", frame({160, 90}, 17), {320, 180}, 12, 0.25, Theme::night()},
    };
    // Shared by all rows, so each one meets what the row before left behind.
    FileBackdrop::Preparation kept;
    QImage held;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call without a Preparation starts from nothing and serves as the reference.
        const QImage fresh
            = FileBackdrop::prepared(c.source, c.view, c.blur, c.reduction, 0.55, c.theme);
        // copy() duplicates the pixels. A plain assignment would share them with held, and a
        // change to the shared memory would then alter both sides of the comparison unseen. In the
        // first row held is still null, and so is its copy.
        const QImage before = held.copy();
        const QImage &result
            = FileBackdrop::prepared(c.source, c.view, c.blur, c.reduction, 0.55, c.theme, kept);
        // Equality here is exact, pixel for pixel, with no tolerance: reused memory must not
        // change even a rounding.
        EXPECT_EQ(result, fresh);
        EXPECT_EQ(held, before) << "a result still held stays as it was";
        // The assignment shares pixels with the result instead of copying them. The next row
        // therefore prepares its frame while a caller still holds this one, and must not write
        // over it.
        held = result;
    }
}
