#pragma once

#include "Platform/MediaPorts.h"

#include <QObject>

// The camera hardware as the face camera sees it. It lives on the face
// camera's worker thread and is used only there.
class CameraFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Begins capture, offering every frame; answers once with running().
    virtual void start(CameraPort::Frames frames) = 0;
    // Releases the camera so its light goes off.
    virtual void stop() = 0;

signals:
    void running(bool on);
    // Runtime error, interruption or the device gone, after a good start.
    void lost();
};
