#include "Platform/FaceDetector.h"
#include "Platform/Linux/DlibFaceDetector.h"
#include "Platform/Linux/VideoLuma.h"

#include <QImage>
#include <QVideoFrame>

#include <benchmark/benchmark.h>
#include <dlib/image_processing.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <cstring>
#include <random>

// One analysed frame of the posture watch: face detection on the half-size
// grey image and the 68 landmarks, against converting the same 640 × 480
// RGB frame to grey. The watch analyses 2 frames a second, 8 during a blink
// fog; its share of a core is the time per frame times that rate.

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

// A camera-like frame: smooth shading with noise, no face in it.
QImage scene()
{
    QImage image(Width, Height, QImage::Format_RGB888);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < Height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < Width; ++x) {
            const int base = 60 + (x * 120) / Width + (y * 60) / Height;
            for (int c = 0; c < 3; ++c)
                line[3 * x + c] = uchar(std::clamp(base + noise(random) + c * 10, 0, 255));
        }
    }
    return image;
}

GreyFrame greyOf(const QImage &rgb)
{
    const QImage grey = rgb.convertToFormat(QImage::Format_Grayscale8);
    GreyFrame frame{Width, Height, std::vector<std::uint8_t>(size_t(Width) * Height)};
    for (int y = 0; y < Height; ++y)
        std::memcpy(frame.pixels.data() + size_t(y) * Width, grey.constScanLine(y), Width);
    return frame;
}

// The anchor, on one thread as the worker runs (Qt's own conversion may
// spread over several).
void BM_RgbToGrey(benchmark::State &state)
{
    const QImage rgb = scene();
    std::vector<std::uint8_t> grey(size_t(Width) * Height);
    for (auto _ : state) {
        for (int y = 0; y < Height; ++y) {
            const uchar *in = rgb.constScanLine(y);
            std::uint8_t *out = grey.data() + size_t(y) * Width;
            for (int x = 0; x < Width; ++x)
                out[x] = std::uint8_t((77 * in[3 * x] + 150 * in[3 * x + 1] + 29 * in[3 * x + 2])
                                      >> 8);
        }
        benchmark::DoNotOptimize(grey.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RgbToGrey)->Unit(benchmark::kMicrosecond);

// What the frame gate does for every analysed YUYV frame: copy the luma.
void BM_LumaOfCameraFrame(benchmark::State &state)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(Width, Height), QVideoFrameFormat::Format_YUYV));
    if (frame.map(QVideoFrame::WriteOnly)) {
        std::memset(frame.bits(0), 100, size_t(frame.mappedBytes(0)));
        frame.unmap();
    }
    for (auto _ : state) {
        GreyFrame grey = videoLuma(frame);
        benchmark::DoNotOptimize(grey.pixels.data());
    }
}
BENCHMARK(BM_LumaOfCameraFrame)->Unit(benchmark::kMicrosecond);

void BM_DetectFaces(benchmark::State &state)
{
    DlibFaceDetector detector;
    if (!detector.ready()) {
        state.SkipWithError("landmark model missing");
        return;
    }
    const GreyFrame frame = greyOf(scene());
    for (auto _ : state) {
        QList<DetectedFace> faces = detector.detect(frame);
        benchmark::DoNotOptimize(faces.size());
    }
}
BENCHMARK(BM_DetectFaces)->Unit(benchmark::kMillisecond);

// The landmarks of one face of a desk-sized box, which the synthetic frame
// lacks a face for.
void BM_Landmarks(benchmark::State &state)
{
    dlib::shape_predictor predictor;
    try {
        dlib::deserialize(DlibFaceDetector::DefaultModel.toStdString()) >> predictor;
    } catch (const std::exception &) {
        state.SkipWithError("landmark model missing");
        return;
    }
    const GreyFrame frame = greyOf(scene());
    dlib::array2d<unsigned char> image(Height, Width);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            image[y][x] = frame.pixels[size_t(y) * Width + x];
    const dlib::rectangle box(220, 140, 420, 340);
    for (auto _ : state) {
        dlib::full_object_detection shape = predictor(image, box);
        benchmark::DoNotOptimize(shape.num_parts());
    }
}
BENCHMARK(BM_Landmarks)->Unit(benchmark::kMicrosecond);

} // namespace
