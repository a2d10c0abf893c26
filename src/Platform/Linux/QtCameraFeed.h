#pragma once

#include "Platform/CameraFeed.h"

#include <QCameraDevice>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QTimer;

// The default video input through Qt Multimedia, at 640 × 480 or the
// smallest size it offers.
class QtCameraFeed final : public CameraFeed
{
    Q_OBJECT

public:
    // How long a camera may take to report that it runs.
    static constexpr int StartTimeoutMs = 5000;

    explicit QtCameraFeed(QObject *parent = nullptr);
    ~QtCameraFeed() override;

    void start(QVideoSink *sink) override;
    void stop() override;

private:
    void answer(bool on);

    QMediaDevices *m_devices = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QTimer *m_timeout = nullptr;
    QCameraDevice m_device;
    bool m_answered = false;
};
