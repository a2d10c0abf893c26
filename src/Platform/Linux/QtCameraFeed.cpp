#include "Platform/Linux/QtCameraFeed.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>

// 640 × 480 when offered, else the smallest frame; the detector needs no more.
static QCameraFormat chooseFormat(const QCameraDevice &device)
{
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

QtCameraFeed::QtCameraFeed(QObject *parent)
    : CameraFeed(parent)
{}

QtCameraFeed::~QtCameraFeed()
{
    stop();
}

void QtCameraFeed::start(QVideoSink *sink)
{
    m_devices = new QMediaDevices(this);
    m_device = QMediaDevices::defaultVideoInput();
    if (m_device.isNull() || !sink) {
        answer(false);
        return;
    }
    m_camera = new QCamera(m_device, this);
    const QCameraFormat format = chooseFormat(m_device);
    if (!format.isNull())
        m_camera->setCameraFormat(format);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(sink);

    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error == QCamera::NoError)
            return;
        if (!m_answered)
            answer(false);
        else
            emit lost();
    });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (!m_answered)
            answer(active);
        else if (!active)
            emit lost();
    });
    connect(m_devices, &QMediaDevices::videoInputsChanged, this, [this] {
        if (!QMediaDevices::videoInputs().contains(m_device))
            emit lost();
    });
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!m_answered)
            answer(false);
    });
    m_timeout->start(StartTimeoutMs);
    m_camera->start();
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
    emit running(on);
}

void QtCameraFeed::stop()
{
    if (m_camera) {
        m_camera->disconnect(this);
        m_camera->stop();
    }
    if (m_session)
        m_session->setVideoSink(nullptr);
    delete m_session;
    m_session = nullptr;
    delete m_camera;
    m_camera = nullptr;
    delete m_timeout;
    m_timeout = nullptr;
    delete m_devices;
    m_devices = nullptr;
}
