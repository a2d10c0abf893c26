#pragma once

#include "Platform/MediaPorts.h"

#include <QCameraDevice>
#include <QObject>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QTimer;
class QVideoSink;

// The default video input through Qt Multimedia, at 640 × 480 or the
// smallest size it offers.
class QtCameraFeed final
    : public QObject
    , public CameraPort
{
public:
    // How long a camera may take to report that it runs.
    static constexpr int StartTimeoutMs = 5000;

    QtCameraFeed();
    ~QtCameraFeed() override;

    void start(Listener listener) override;
    void stop() override;

private:
    void answer(bool on);
    void lose();

    Listener m_listener;
    QMediaDevices *m_devices = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QVideoSink *m_sink = nullptr;
    QTimer *m_timeout = nullptr;
    QCameraDevice m_device;
    bool m_answered = false;
};
