#include "Faces/Backdrops/LoopingVideo.h"

#include "Faces/Kit/WideVectors.h"

#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <algorithm>
#include <vector>

namespace {

// Y'CbCr to RGB for one frame's matrix and range, in 1/65536ths: a few
// multiplies and adds per pixel that vectorise, where tables would not.
struct YuvMatrix
{
    int luma = 0;
    int lumaOffset = 0;
    int redV = 0;
    int greenU = 0;
    int greenV = 0;
    int blueU = 0;

    explicit YuvMatrix(const QVideoFrameFormat &format)
    {
        // Unmarked frames follow the usual rule: standard definition is
        // BT.601, anything larger BT.709.
        double kr = 0.2126, kb = 0.0722;
        switch (format.colorSpace()) {
        case QVideoFrameFormat::ColorSpace_BT601:
            kr = 0.299;
            kb = 0.114;
            break;
        case QVideoFrameFormat::ColorSpace_BT2020:
            kr = 0.2627;
            kb = 0.0593;
            break;
        case QVideoFrameFormat::ColorSpace_Undefined:
            if (format.frameHeight() <= 576) {
                kr = 0.299;
                kb = 0.114;
            }
            break;
        default:
            break;
        }
        const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
        constexpr double One = 65536;
        const double chroma = One * (full ? 1.0 : 255.0 / 224.0);
        const double kg = 1.0 - kr - kb;
        luma = qRound(One * (full ? 1.0 : 255.0 / 219.0));
        lumaOffset = full ? 0 : 16;
        redV = qRound(chroma * 2 * (1 - kr));
        greenU = -qRound(chroma * 2 * kb * (1 - kb) / kg);
        greenV = -qRound(chroma * 2 * kr * (1 - kr) / kg);
        blueU = qRound(chroma * 2 * (1 - kb));
    }
};

inline quint32 level(int sum)
{
    const int v = sum >> 16;
    return quint32(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One row from its samples, gathered beforehand into plain arrays. The
// fixed-length inner loop is what the compiler vectorises at -O2.
VELMARCH_WIDE_VECTORS void convertRow(const int *__restrict ys,
                                      const int *__restrict us,
                                      const int *__restrict vs,
                                      QRgb *__restrict out,
                                      int count,
                                      const YuvMatrix &m)
{
    constexpr int Block = 16;
    auto one = [&](int x) {
        const int y = (ys[x] - m.lumaOffset) * m.luma + 32768;
        const int u = us[x] - 128;
        const int v = vs[x] - 128;
        out[x] = 0xff000000u | level(y + v * m.redV) << 16
                 | level(y + u * m.greenU + v * m.greenV) << 8 | level(y + u * m.blueU);
    };
    int x = 0;
    for (; x + Block <= count; x += Block) {
        for (int j = 0; j < Block; ++j)
            one(x + j);
    }
    for (; x < count; ++x)
        one(x);
}

// 8-bit 4:2:0 frames: a full luma plane and chroma at half size either way,
// in two planes or interleaved in one.
bool convertPlanar(const QVideoFrame &given, QSize size, QImage &image)
{
    QVideoFrame frame(given);
    if (!frame.map(QVideoFrame::ReadOnly))
        return false;
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const bool interleaved = format == QVideoFrameFormat::Format_NV12
                             || format == QVideoFrameFormat::Format_NV21;
    const int planes = interleaved ? 2 : 3;
    const int width = frame.width();
    const int height = frame.height();
    bool converted = false;
    if (frame.planeCount() >= planes && width > 0 && height > 0) {
        const YuvMatrix matrix(frame.surfaceFormat());
        const uchar *luma = frame.bits(0);
        const int lumaStride = frame.bytesPerLine(0);
        // Offsets of U and V within a chroma sample, and the step between
        // samples.
        const uchar *uPlane = frame.bits(1);
        const uchar *vPlane = interleaved ? frame.bits(1) : frame.bits(2);
        int uStride = frame.bytesPerLine(1);
        int vStride = interleaved ? uStride : frame.bytesPerLine(2);
        int uAt = 0, vAt = 0, step = 1;
        if (interleaved) {
            step = 2;
            (format == QVideoFrameFormat::Format_NV12 ? vAt : uAt) = 1;
        } else if (format == QVideoFrameFormat::Format_YV12) {
            std::swap(uPlane, vPlane);
            std::swap(uStride, vStride);
        }
        if (image.size() != size || image.format() != QImage::Format_RGB32)
            image = QImage(size, QImage::Format_RGB32);
        converted = !image.isNull();
        // Each target pixel takes the source pixel under its centre.
        std::vector<int> columns(size.width());
        std::vector<int> chromaColumns(size.width());
        std::vector<int> ys(size.width());
        std::vector<int> us(size.width());
        std::vector<int> vs(size.width());
        for (int x = 0; x < size.width(); ++x) {
            columns[x] = std::min(width - 1, int((2 * qint64(x) + 1) * width / (2 * size.width())));
            chromaColumns[x] = columns[x] / 2 * step;
        }
        for (int y = 0; converted && y < size.height(); ++y) {
            const int sy = std::min(height - 1,
                                    int((2 * qint64(y) + 1) * height / (2 * size.height())));
            const uchar *lumaRow = luma + sy * lumaStride;
            const uchar *uRow = uPlane + (sy / 2) * uStride + uAt;
            const uchar *vRow = vPlane + (sy / 2) * vStride + vAt;
            for (int x = 0; x < size.width(); ++x) {
                const int c = chromaColumns[x];
                ys[x] = lumaRow[columns[x]];
                us[x] = uRow[c];
                vs[x] = vRow[c];
            }
            convertRow(ys.data(),
                       us.data(),
                       vs.data(),
                       reinterpret_cast<QRgb *>(image.scanLine(y)),
                       size.width(),
                       matrix);
        }
    }
    frame.unmap();
    return converted;
}

bool isPlanar420(QVideoFrameFormat::PixelFormat format)
{
    return format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12
           || format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
}

// Frames of 32-bit pixels that an image reads as they are: a copy, reduced
// straight from the frame when it is larger than needed.
bool copyRgb(const QVideoFrame &given, const QSize &target, QImage &image)
{
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(given.pixelFormat());
    if (format == QImage::Format_Invalid || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return false;
    QVideoFrame frame(given);
    if (!frame.map(QVideoFrame::ReadOnly))
        return false;
    const QImage wrapped(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), format);
    // The wrapped pixels go with the mapping: copied out before it ends.
    if (target != wrapped.size())
        image = wrapped.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    else
        image = format == QImage::Format_RGB32 ? wrapped.copy()
                                               : wrapped.convertToFormat(QImage::Format_RGB32);
    frame.unmap();
    return !image.isNull();
}

} // namespace

QImage LoopingVideo::reducedFrame(const QVideoFrame &frame, const QSize &maxSize)
{
    QImage image;
    reducedFrame(frame, maxSize, image);
    return image;
}

void LoopingVideo::reducedFrame(const QVideoFrame &frame, const QSize &maxSize, QImage &image)
{
    const QSize size = frame.size();
    const bool reduce = maxSize.isValid() && !maxSize.isEmpty()
                        && (size.width() > maxSize.width() || size.height() > maxSize.height());
    const QSize target = reduce ? size.scaled(maxSize, Qt::KeepAspectRatioByExpanding) : size;
    // Converting the whole frame only to throw most of it away costs more
    // than everything after it. The usual formats are read here rather than
    // through the frame's own conversion, which starts a GPU context for the
    // thread, with its driver and threads, kept for the life of the process.
    if (isPlanar420(frame.pixelFormat()) && convertPlanar(frame, target, image))
        return;
    if (copyRgb(frame, target, image))
        return;
    image = frame.toImage();
    if (!image.isNull() && reduce)
        image = image.scaled(maxSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
}

LoopingVideo::LoopingVideo(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_sink(new QVideoSink(this))
{
    // With no audio output the player makes no sound at all.
    m_player->setVideoSink(m_sink);
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &LoopingVideo::takeFrame);
    m_player->setSource(url);
}

LoopingVideo::~LoopingVideo()
{
    m_sink->disconnect(this);
    m_player->pause();
    m_player->setVideoSink(nullptr);
    m_player->setSource(QUrl());
}

void LoopingVideo::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    if (playing)
        m_player->play();
    else
        m_player->pause();
}

void LoopingVideo::setMaxFrameSize(const QSize &size)
{
    m_maxFrameSize = size;
}

void LoopingVideo::takeFrame(const QVideoFrame &frame)
{
    // Converted into the last frame's memory; a frame that cannot be read
    // leaves the last one showing.
    reducedFrame(frame, m_maxFrameSize, m_converted);
    if (m_converted.isNull())
        return;
    std::swap(m_frame, m_converted);
    ++m_serial;
    emit frameChanged();
}
