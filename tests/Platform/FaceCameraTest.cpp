/*
 * Drives FaceCamera with a fake feed, a fake detector and a settable clock, then checks face
 * geometry, luma extraction and the loadable detector by themselves. A test offers frames through
 * the callback the feed was given. The camera picks those due by the clock, reads their luma, has
 * them analysed and posts a sample with its time. Work crosses threads, so the tests run the event
 * loop until a result arrives, and the hardware state they share is locked or atomic.
 */
#include "Platform/FaceCamera.h"
#include "Platform/AppModule.h"
#include "Platform/CameraFeed.h"
#include "Platform/FaceDetector.h"
#include "Platform/Linux/VideoLuma.h"
#include "Platform/LoadedFaceDetector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QVideoFrame>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Runs the event loop until the condition holds or ten seconds pass: the
// camera starts on a worker thread, which a loaded machine can hold back for
// seconds.
template<typename F>
bool waitFor(F &&condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition that came true during the last round of
    // events still counts.
    return condition();
}

// Lets queued work on both threads run.
void settle()
{
    // A fixed time, because a test that expects no callback has no condition to wait for.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What a test sees of the fake camera hardware.
struct Hardware
{
    std::mutex lock;
    // Set while the fake camera captures and null otherwise. The feed writes it and the test reads
    // it, so both take the lock.
    CameraPort::Frames frames;
    std::atomic<int> stops{0};
    // Frames whose luma the face camera read.
    std::atomic<int> reads{0};

    bool capturing()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return bool(frames);
    }
    // These two flags choose the failure: starts false makes the feed report that it is not
    // running, made false makes the factory return no feed. They are plain bools, so set them
    // before make(), not while a camera is starting.
    bool starts = true;
    bool made = true;
};

class FakeFeed final : public CameraFeed
{
public:
    explicit FakeFeed(std::shared_ptr<Hardware> hardware)
        : m_hardware(std::move(hardware))
    {}
    void start(CameraPort::Frames frames) override
    {
        if (m_hardware->starts) {
            const std::lock_guard<std::mutex> guard(m_hardware->lock);
            m_hardware->frames = std::move(frames);
        }
        // Emitted after the lock is released: a slot called directly could ask capturing(), which
        // takes the same non-recursive mutex.
        emit running(m_hardware->starts);
    }
    void stop() override
    {
        {
            // Clearing the callback under the lock means that offer() sees either a usable
            // callback or none.
            const std::lock_guard<std::mutex> guard(m_hardware->lock);
            m_hardware->frames = nullptr;
        }
        ++m_hardware->stops;
    }

private:
    std::shared_ptr<Hardware> m_hardware;
};

// Reports one face whose height is the frame's first pixel in hundredths.
class FakeDetector final : public FaceDetector
{
public:
    bool ready() override { return hasModel; }
    QList<DetectedFace> detect(const GreyFrame &frame) override
    {
        ++calls;
        lastSize = QSize(frame.width, frame.height);
        // A first pixel of 0 is the tests' way to ask for a frame without a face.
        if (frame.pixels.empty() || frame.pixels[0] == 0)
            return {};
        DetectedFace face;
        // A grey value of 30 gives a face 0.30 of the frame high, so a test sets the height
        // through the pixel value.
        face.box = QRectF(0.25, 0.3, 0.5, frame.pixels[0] / 100.0);
        return {face};
    }
    bool hasModel = true;
    // Atomic, since the analysis may count on another thread while the test reads.
    std::atomic<int> calls{0};
    QSize lastSize;
};

QVideoFrame greyFrame(int width, int height, uchar value)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), QVideoFrameFormat::Format_Y8));
    if (frame.map(QVideoFrame::WriteOnly)) {
        // Y8 has one plane with a byte per pixel; filling the mapped size covers any padding at
        // the line ends too.
        std::memset(frame.bits(0), value, size_t(frame.mappedBytes(0)));
        frame.unmap();
    }
    return frame;
}

class FaceCameraTest : public ::testing::Test
{
protected:
    void make()
    {
        // The factory holds its own reference to the hardware, so a feed that outlives the camera
        // still has valid state. The clock reads the fixture's atomic time, which lets a test move
        // time without sleeping.
        camera = std::make_unique<FaceCamera>(
            [hardware = hardware]() -> std::unique_ptr<CameraFeed> {
                if (!hardware->made)
                    return nullptr;
                return std::make_unique<FakeFeed>(hardware);
            },
            detector,
            [this] { return now.load(); });
        // The result lists have no lock, so these callbacks must arrive on the test's thread while
        // it runs the event loop.
        camera->start([this](bool on) { running.append(on); },
                      [this](const std::optional<PostureSample> &sample, double time) {
                          samples.append(sample);
                          times.append(time);
                      });
    }

    // Offers one frame at the given time and waits for its analysis, if any.
    void offer(double at, uchar value = 30)
    {
        // The time has to be set before the frame is handed over, because the camera decides by
        // the clock whether the frame is due.
        now = at;
        CameraPort::Frames frames;
        {
            const std::lock_guard<std::mutex> guard(hardware->lock);
            // The callback is copied under the lock and called outside it, so the feed can take
            // the lock meanwhile. After a stop the copy is empty and no frame is offered.
            frames = hardware->frames;
        }
        if (frames) {
            const QVideoFrame frame = greyFrame(64, 48, value);
            // The camera gets a function rather than pixels, so reads counts only the frames it
            // chose to look at. The function refers to the local frame and must have run before
            // this block ends.
            frames([this, &frame] {
                ++hardware->reads;
                return videoLuma(frame);
            });
        }
        waitFor([this] { return !camera->isBusy(); });
        // The analysis may be over while its result is still queued; this delivers it.
        QCoreApplication::processEvents();
    }

    std::shared_ptr<Hardware> hardware = std::make_shared<Hardware>();
    std::shared_ptr<FakeDetector> detector = std::make_shared<FakeDetector>();
    std::atomic<double> now{100};
    std::unique_ptr<FaceCamera> camera;
    QList<bool> running;
    QList<std::optional<PostureSample>> samples;
    QList<double> times;
};

TEST_F(FaceCameraTest, analysesOneFrameAnIntervalAndPostsTheTallestFace)
{
    make();
    ASSERT_TRUE(waitFor([this] { return !running.isEmpty(); }));
    EXPECT_EQ(running, QList<bool>{true});

    // Frames every 0.1 s at the standard interval: every fifth is analysed,
    // and only those are read.
    for (int i = 0; i < 20; ++i)
        offer(100 + i * 0.1);
    ASSERT_TRUE(waitFor([this] { return samples.size() >= 4; }));
    // The twenty frames run from 100.0 to 101.9. With 0.5 s between analyses, those at 100.0,
    // 100.5, 101.0 and 101.5 are due, which makes four samples and four reads.
    EXPECT_EQ(samples.size(), 4);
    EXPECT_EQ(hardware->reads, 4);
    for (int i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.5 - 1e-9);
    ASSERT_TRUE(samples.first());
    EXPECT_NEAR(samples.first()->height, 0.30, 1e-9);
    EXPECT_EQ(detector->lastSize, QSize(64, 48));

    // In a blink fog: every second frame of ten a second.
    camera->setInterval(0.125);
    samples.clear();
    for (int i = 0; i < 10; ++i)
        offer(103 + i * 0.1);
    // A gap of 0.1 s is below the interval of 0.125 s and 0.2 s is above it, so about five of the
    // ten frames are due. The bounds leave one either way for rounding of the times.
    EXPECT_GE(samples.size(), 4);
    EXPECT_LE(samples.size(), 6);

    offer(110, 0); // no face
    ASSERT_FALSE(samples.isEmpty());
    // A frame without a face still posts a sample, an empty one, so the watcher can tell an empty
    // chair from no analysis.
    EXPECT_FALSE(samples.last());
}

TEST_F(FaceCameraTest, failuresAnswerNotRunning)
{
    struct Case
    {
        const char *name;
        bool model;
        bool made;
        bool starts;
    };
    // Each row breaks one condition and leaves the other two intact, so the answer can be traced
    // to that failure.
    const Case cases[] = {
        {"model missing", false, true, true},
        {"no camera", true, false, true},
        {"camera busy", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        running.clear();
        detector->hasModel = c.model;
        hardware->made = c.made;
        hardware->starts = c.starts;
        make();
        ASSERT_TRUE(waitFor([this] { return !running.isEmpty(); }));
        EXPECT_EQ(running, QList<bool>{false});
        // The camera goes before the next row changes the detector and hardware it uses.
        camera.reset();
    }
}

TEST_F(FaceCameraTest, stopReleasesTheCameraAndDropsLaterFrames)
{
    make();
    ASSERT_TRUE(waitFor([this] { return !running.isEmpty(); }));
    ASSERT_TRUE(hardware->capturing());
    camera->stop();
    camera->stop(); // twice is harmless
    ASSERT_TRUE(waitFor([this] { return hardware->stops == 1; }));
    EXPECT_FALSE(hardware->capturing());
    const int calls = detector->calls;
    // The time is far past the interval, so only the stop can keep this frame from being analysed.
    offer(200);
    EXPECT_EQ(detector->calls, calls);
    EXPECT_TRUE(samples.isEmpty());
    // A camera dropped before its start work ran never calls back.
    running.clear();
    make();
    camera.reset();
    // Gives a late callback the chance to arrive; without it the check below would pass before any
    // queued work had run.
    settle();
    EXPECT_TRUE(running.isEmpty());
}

TEST(FaceGeometry, boxAndEyesFromLandmarks)
{
    // A synthetic face: the box from (200, 100) to (400, 340) on 640 × 480,
    // each eye an ellipse-like outline 30 wide and 10 high.
    QList<QPointF> points;
    // The points outside the eyes sit on one spot: this test needs their number, not their place.
    for (int i = 0; i < FaceDetector::LandmarkCount; ++i)
        points.append(QPointF(300, 300));
    // Six points go round the eye: corners at x0 and x0 + 30, the upper lid at y 195 and the lower
    // at 205.
    const auto eye = [&points](int first, double x0) {
        const QPointF outline[] = {{x0, 200},
                                   {x0 + 10, 195},
                                   {x0 + 20, 195},
                                   {x0 + 30, 200},
                                   {x0 + 20, 205},
                                   {x0 + 10, 205}};
        for (int i = 0; i < 6; ++i)
            points[first + i] = outline[i];
    };
    // In the 68-point layout the two eyes start at indices 36 and 42, six points each.
    eye(36, 240);
    eye(42, 330);
    const DetectedFace face = FaceDetector::faceOf(QRectF(QPointF(200, 100), QPointF(400, 340)),
                                                   points,
                                                   QSize(640, 480));
    const PostureSample sample = PostureSample::fromFace(face);
    // Image rows count downwards and the sample counts upwards: the box centre at row 220 of 480
    // becomes 1 - 0.458, about 0.542.
    EXPECT_NEAR(sample.centerY, 1 - (100 + 340) / 2.0 / 480, 1e-12);
    EXPECT_NEAR(sample.height, 240.0 / 480, 1e-12);
    ASSERT_TRUE(sample.openness);
    // Openness is lid distance over eye width, here 10 / 30, so it does not change with the size
    // of the face in the picture.
    EXPECT_NEAR(*sample.openness, 10.0 / 30, 1e-12);

    // Without the 68 points the eyes stay unknown.
    const DetectedFace bare = FaceDetector::faceOf(QRectF(0, 0, 10, 10), {}, QSize(640, 480));
    EXPECT_FALSE(PostureSample::fromFace(bare).openness);
}

TEST(FaceGeometry, theTallestFaceWinsAndTheFirstOfEquals)
{
    struct Case
    {
        const char *name;
        QList<double> heights;
        QList<double> centres;
        std::optional<double> centre;
    };
    const Case cases[] = {
        {"none", {}, {}, std::nullopt},
        {"tallest", {0.2, 0.4, 0.3}, {0.1, 0.2, 0.3}, 0.2},
        {"first of equals", {0.4, 0.4}, {0.6, 0.7}, 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DetectedFace> faces;
        for (int i = 0; i < c.heights.size(); ++i) {
            DetectedFace face;
            // The top edge is derived from the wanted centre: 0.2 with height 0.4 starts at 0.0.
            // These boxes are already in sample coordinates, so the centre is expected back
            // without a flip.
            face.box = QRectF(0.1, c.centres[i] - c.heights[i] / 2, 0.3, c.heights[i]);
            faces.append(face);
        }
        const std::optional<PostureSample> sample = FaceDetector::sampleOf(faces);
        ASSERT_EQ(sample.has_value(), c.centre.has_value());
        if (sample) {
            EXPECT_NEAR(sample->centerY, *c.centre, 1e-12);
        }
    }
}

TEST(FaceGeometry, greyFramesComeFromTheLumaOfCommonLayouts)
{
    // 4 × 2 YUYV: luma 10, 20, 30, 40 on the first line.
    QVideoFrame yuyv(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_YUYV));
    ASSERT_TRUE(yuyv.map(QVideoFrame::WriteOnly));
    const int stride = yuyv.bytesPerLine(0);
    uchar *bits = yuyv.bits(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // YUYV stores luma in the even bytes and colour in the odd ones. The second line adds
            // 1 to each value, giving 11 to 41, so a mix-up of lines shows. Lines start a stride
            // apart, which may be more than 8 bytes.
            bits[y * stride + 2 * x] = uchar(10 * (x + 1) + y);
            bits[y * stride + 2 * x + 1] = 128;
        }
    yuyv.unmap();
    const GreyFrame grey = videoLuma(yuyv);
    ASSERT_EQ(grey.width, 4);
    ASSERT_EQ(grey.height, 2);
    // The result is packed: eight bytes for 4 × 2 pixels, with neither colour bytes nor line
    // padding.
    EXPECT_EQ(grey.pixels, (std::vector<std::uint8_t>{10, 20, 30, 40, 11, 21, 31, 41}));

    QVideoFrame rgb(QVideoFrameFormat(QSize(2, 1), QVideoFrameFormat::Format_XRGB8888));
    ASSERT_TRUE(rgb.map(QVideoFrame::WriteOnly));
    std::memset(rgb.bits(0), 255, size_t(rgb.mappedBytes(0)));
    rgb.unmap();
    const GreyFrame white = videoLuma(rgb);
    ASSERT_EQ(white.pixels.size(), 2u);
    // An RGB frame has no luma plane to copy, so its grey has to be computed; the bound allows for
    // small losses on the way from pure white.
    EXPECT_GE(white.pixels[0], 250);

    EXPECT_TRUE(videoLuma(QVideoFrame()).isEmpty());
}

// The module as the application loads it, from the stage's lib/velmarch/modules/.
const QString StagedModule = AppModule::installedPath(QStringLiteral(VELMARCH_STAGE_DIR "/bin"),
                                                      LoadedFaceDetector::FileName);

// Whatever is missing, the module or its model, the watch gets no faces and
// asks again without loading again.
TEST(LoadedFaceDetector, aMissingModuleOrModelIsNotReadyAndFindsNothing)
{
    const struct
    {
        QString module;
        QString model;
    } cases[] = {
        {QStringLiteral("/nonexistent/face-detector.so"), QString()},
        {StagedModule, QStringLiteral("/nonexistent/landmarks.dat")},
    };
    // The frame is well formed, 64 × 48 bytes, so an empty result comes from the missing module or
    // model and not from a refused size.
    const GreyFrame frame{64, 48, std::vector<std::uint8_t>(64 * 48, 128)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.module.toStdString());
        LoadedFaceDetector detector(c.module, c.model);
        EXPECT_FALSE(detector.ready());
        EXPECT_FALSE(detector.ready());
        EXPECT_TRUE(detector.detect(frame).isEmpty());
    }
}

TEST(LoadedFaceDetector, findsNoFaceInABlankFrame)
{
    LoadedFaceDetector detector(StagedModule);
    // Checked before ready() is asserted, because the detector cannot be ready on a machine
    // without this file.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat")))
        GTEST_SKIP() << "the landmark model is not installed";
    ASSERT_TRUE(detector.ready());
    GreyFrame frame{640, 480, std::vector<std::uint8_t>(640 * 480, 128)};
    EXPECT_TRUE(detector.detect(frame).isEmpty());
    // Nonsense sizes are refused, not read past.
    GreyFrame torn{640, 480, std::vector<std::uint8_t>(100, 0)};
    EXPECT_TRUE(detector.detect(torn).isEmpty());
}

} // namespace
