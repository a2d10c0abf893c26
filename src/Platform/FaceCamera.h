#pragma once

#include "Core/Posture/PostureCamera.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class CameraFeed;
class FaceDetector;

// The posture watch's eye: frames from a camera feed, at most one per
// interval analysed for faces on one worker thread shared by all face
// cameras, and the sample of the tallest face posted to the main thread.
// Frames are dropped while the detector is busy. Nothing of a frame outlives
// its analysis: no picture is kept, written, logged or sent.
class FaceCamera final
    : public QObject
    , public PostureCamera
{
    Q_OBJECT

public:
    // Called on the worker thread.
    using FeedFactory = std::function<std::unique_ptr<CameraFeed>()>;
    // Seconds on a monotonic clock; callable from any thread.
    using Now = std::function<double()>;

    FaceCamera(FeedFactory makeFeed,
               std::shared_ptr<FaceDetector> detector,
               Now now = {},
               QObject *parent = nullptr);
    ~FaceCamera() override;

    void start(OnRunning onRunning, OnSample onSample) override;
    void stop() override;
    void setInterval(double seconds) override;

    // Whether a frame is being analysed now.
    bool isBusy() const;

    // The worker thread all face cameras share; started on first use.
    static QThread *workerThread();

private:
    struct Gate;
    class Worker;

    void running(bool on);
    void deliver(const std::optional<PostureSample> &sample, double time);

    std::shared_ptr<Gate> m_gate;
    Worker *m_worker = nullptr; // lives on the worker thread
    OnRunning m_onRunning;
    OnSample m_onSample;
};
