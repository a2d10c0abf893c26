/*
 * Runs the default camera and offers its frames to a listener as functions that read the luma on
 * demand. After start() the first outcome, be it activity, an error or the timeout, goes to
 * running(); a later failure or unplugging goes to lost(). m_answered separates the two phases,
 * and stop() tears everything down.
 */
#include "Platform/Linux/QtCameraFeed.h"

#include "Platform/Linux/VideoLuma.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

// 640 × 480 when offered, else the smallest frame; the detector needs no more.
static QCameraFormat chooseFormat(const QCameraDevice &device)
{
    // Stays null when no format has a positive area, and the caller then leaves the camera's own
    // default. With 1280 × 720 and 320 × 240 on offer, the areas 921600 and 76800 pick the latter.
    QCameraFormat chosen;
    qint64 smallest = std::numeric_limits<qint64>::max();
    for (const QCameraFormat &format : device.videoFormats()) {
        const QSize size = format.resolution();
        if (size == QSize(640, 480))
            return format;
        const qint64 area = qint64(size.width()) * size.height();
        if (area > 0 && area < smallest) {
            smallest = area;
            chosen = format;
        }
    }
    return chosen;
}

QtCameraFeed::QtCameraFeed() = default;

QtCameraFeed::~QtCameraFeed()
{
    stop();
}

void QtCameraFeed::start(Listener listener)
{
    m_listener = std::move(listener);
    m_devices = new QMediaDevices(this);
    m_device = QMediaDevices::defaultVideoInput();
    if (m_device.isNull()) {
        answer(false);
        return;
    }
    m_camera = new QCamera(m_device, this);
    const QCameraFormat format = chooseFormat(m_device);
    if (!format.isNull())
        m_camera->setCameraFormat(format);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_sink = new QVideoSink(this);
    // Frames arrive on a capture thread; the listener picks which to read.
    connect(
        m_sink,
        &QVideoSink::videoFrameChanged,
        m_sink,
        [frames = m_listener.frames](const QVideoFrame &frame) {
            // The lambda holds its own copy of the callback, so the capture thread never reads
            // m_listener, which stop() clears. The reader refers to this frame and is valid only
            // until the callback returns.
            if (frames)
                frames([&frame] { return videoLuma(frame); });
        },
        Qt::DirectConnection);
    m_session->setVideoSink(m_sink);

    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error == QCamera::NoError)
            return;
        if (!m_answered)
            answer(false);
        else
            lose();
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (!m_answered)
            answer(active);
        else if (!active)
            lose();
    });
    connect(m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
        if (!QMediaDevices::videoInputs().contains(m_device))
            lose();
    });
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!m_answered)
            answer(false);
    });
    m_timeout->start(StartTimeoutMs);
    m_camera->start();
    // A signal may have answered during start(), so m_answered is tested before the camera is
    // touched.
    if (!m_answered && m_camera->isActive())
        answer(true);
    else if (!m_answered && m_camera->error() != QCamera::NoError)
        answer(false);
}

void QtCameraFeed::answer(bool on)
{
    m_answered = true;
    if (m_timeout)
        m_timeout->stop();
    if (m_listener.running)
        m_listener.running(on);
}

void QtCameraFeed::lose()
{
    if (m_listener.lost)
        m_listener.lost();
}

void QtCameraFeed::stop()
{
    if (m_camera) {
        // Disconnected before stopping, so that our own stop is not reported as a loss.
        m_camera->disconnect(this);
        m_camera->stop();
    }
    if (m_session)
        m_session->setVideoSink(nullptr);
    if (m_sink)
        m_sink->disconnect();
    delete m_sink;
    m_sink = nullptr;
    delete m_session;
    m_session = nullptr;
    delete m_camera;
    m_camera = nullptr;
    delete m_timeout;
    m_timeout = nullptr;
    delete m_devices;
    m_devices = nullptr;
    m_listener = {};
}
