/*
 * Runs a camera feed and a face detector on a shared worker thread and brings the results back to
 * the main thread. The feed offers frames to the Gate, which may happen on a capture thread; the
 * Gate admits one at a time and queues it to the Worker, whose sample is posted to FaceCamera. The
 * Gate is jointly owned, so it outlives whichever side goes first. start() and stop() only queue
 * work, and stop() gives the worker up for good.
 */
#include "Platform/FaceCamera.h"

#include "Platform/CameraFeed.h"
#include "Platform/FaceDetector.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs on the main thread, after the current event, unless the camera is gone.
template<typename F>
void post(const QPointer<FaceCamera> &owner, F &&call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The call is queued on the application object and the camera looked up only when it runs, so
    // a camera deleted in between is skipped.
    QMetaObject::invokeMethod(
        app,
        [owner, call = std::forward<F>(call)]() {
            if (FaceCamera *camera = owner.data())
                call(camera);
        },
        Qt::QueuedConnection);
}

struct WorkerThread
{
    WorkerThread()
    {
        thread.setObjectName(QStringLiteral("posture"));
        thread.start();
    }
    ~WorkerThread()
    {
        // A running QThread must not be destroyed, so the event loop is ended and the thread
        // joined first.
        thread.quit();
        thread.wait();
    }
    QThread thread;
};

} // namespace

// What the frame callback, which may run on a capture thread, shares with the
// rest: whether to go on, and when the last analysed frame came.
struct FaceCamera::Gate
{
    std::atomic<bool> stopped{false};
    // Set by the frame that offer() admits, cleared once it is analysed or turned down.
    std::atomic<bool> busy{false};
    std::atomic<double> interval{0.5};
    // Minus infinity lets the first frame through whatever the clock reads.
    std::atomic<double> last{-std::numeric_limits<double>::infinity()};
    Now now;
    // Guards target, so that offer() cannot queue work to a worker that finish() is retiring.
    std::mutex targetLock;
    Worker *target = nullptr;

    void offer(const std::function<GreyFrame()> &read);
};

class FaceCamera::Worker final : public QObject
{
public:
    Worker(std::shared_ptr<Gate> gate,
           FeedFactory makeFeed,
           std::shared_ptr<FaceDetector> detector,
           QPointer<FaceCamera> owner)
        : m_gate(std::move(gate))
        , m_makeFeed(std::move(makeFeed))
        , m_detector(std::move(detector))
        , m_owner(std::move(owner))
    {}

    void begin()
    {
        // The gate is checked again after the start, since stop() may be called from the main
        // thread meanwhile. On success the feed itself answers through running(); only a failure
        // is reported here.
        if (!m_gate->stopped && startFeed() && !m_gate->stopped)
            return;
        report(false);
    }

    void analyse(const std::shared_ptr<GreyFrame> &grey, double time)
    {
        if (!m_gate->stopped) {
            QList<DetectedFace> faces = m_detector->detect(*grey);
            const std::optional<PostureSample> sample = FaceDetector::sampleOf(faces);
            // The queued call still holds the shared frame, so the pixels are freed explicitly,
            // before the result is posted.
            faces.clear();
            *grey = GreyFrame();
            post(m_owner, [sample, time](FaceCamera *camera) { camera->deliver(sample, time); });
        }
        // Cleared even when stopped and the frame was not analysed; otherwise isBusy() would stay
        // true.
        m_gate->busy = false;
    }

    void finish()
    {
        {
            // From here offer() finds no target. An analyse() queued earlier still runs before the
            // deletion queued below.
            const std::lock_guard<std::mutex> guard(m_gate->targetLock);
            m_gate->target = nullptr;
        }
        if (m_feed) {
            // Disconnected first, so that stopping the feed on purpose is not reported as a lost
            // camera.
            m_feed->disconnect(this);
            m_feed->stop();
            m_feed.reset();
        }
        deleteLater();
    }

private:
    bool startFeed()
    {
        if (!m_detector || !m_detector->ready())
            return false;
        m_feed = m_makeFeed ? m_makeFeed() : nullptr;
        if (!m_feed)
            return false;
        {
            // The target is set before the feed starts, as the first frame may arrive during
            // start().
            const std::lock_guard<std::mutex> guard(m_gate->targetLock);
            m_gate->target = this;
        }
        connect(m_feed.get(), &CameraFeed::running, this, [this](bool on) { report(on); });
        connect(m_feed.get(), &CameraFeed::lost, this, [this] { report(false); });
        // The callback holds the Gate and not the worker, so a late frame from a capture thread
        // still finds a live object.
        m_feed->start(
            [gate = m_gate](const std::function<GreyFrame()> &read) { gate->offer(read); });
        return true;
    }

    void report(bool on)
    {
        post(m_owner, [on](FaceCamera *camera) { camera->running(on); });
    }

    std::shared_ptr<Gate> m_gate;
    FeedFactory m_makeFeed;
    std::shared_ptr<FaceDetector> m_detector;
    QPointer<FaceCamera> m_owner;
    std::unique_ptr<CameraFeed> m_feed;
};

void FaceCamera::Gate::offer(const std::function<GreyFrame()> &read)
{
    if (stopped)
        return;
    const double time = now();
    // With an interval of 0.5 and the last frame at 10.0, a frame at 10.3 is dropped and one at
    // 10.5 goes on.
    if (time - last < interval)
        return;
    // exchange() tests and sets in one step, so of two threads arriving together only one
    // continues.
    if (busy.exchange(true))
        return;
    // The picture is read only now, so dropped frames cost no copy.
    auto grey = std::make_shared<GreyFrame>(read());
    if (grey->isEmpty()) {
        busy = false;
        return;
    }
    // An empty frame returns before this and does not use up the interval.
    last = time;
    // Held until the call is queued, so the worker cannot be retired between the check and the
    // use.
    const std::lock_guard<std::mutex> guard(targetLock);
    if (!target) {
        busy = false;
        return;
    }
    Worker *worker = target;
    QMetaObject::invokeMethod(
        worker, [worker, grey, time] { worker->analyse(grey, time); }, Qt::QueuedConnection);
}

QThread *FaceCamera::workerThread()
{
    // Created on first use and joined when the program's static objects are destroyed.
    static WorkerThread worker;
    return &worker.thread;
}

FaceCamera::FaceCamera(FeedFactory makeFeed,
                       std::shared_ptr<FaceDetector> detector,
                       Now now,
                       QObject *parent)
    : QObject(parent)
    , m_gate(std::make_shared<Gate>())
{
    m_gate->now = now ? std::move(now) : Now(&steadySeconds);
    m_worker = new Worker(m_gate, std::move(makeFeed), std::move(detector), QPointer(this));
    // The worker has no parent, which moveToThread() requires; finish() deletes it on its own
    // thread.
    m_worker->moveToThread(workerThread());
}

FaceCamera::~FaceCamera()
{
    stop();
}

void FaceCamera::start(OnRunning onRunning, OnSample onSample)
{
    m_onRunning = std::move(onRunning);
    m_onSample = std::move(onSample);
    if (Worker *worker = m_worker)
        QMetaObject::invokeMethod(
            worker, [worker] { worker->begin(); }, Qt::QueuedConnection);
}

void FaceCamera::stop()
{
    // The flag takes effect at once, ahead of the queued finish(), so new frames are refused and
    // waiting ones go unanalysed. Samples already posted find no callback. m_onRunning stays, so a
    // begin() that comes too late can still answer false.
    m_gate->stopped = true;
    m_onSample = {};
    if (Worker *worker = std::exchange(m_worker, nullptr))
        QMetaObject::invokeMethod(
            worker, [worker] { worker->finish(); }, Qt::QueuedConnection);
}

void FaceCamera::setInterval(double seconds)
{
    // NaN, infinite and negative values leave the previous interval in force; 0 admits every frame
    // the worker is free for.
    if (std::isfinite(seconds) && seconds >= 0)
        m_gate->interval = seconds;
}

bool FaceCamera::isBusy() const
{
    return m_gate->busy;
}

void FaceCamera::running(bool on)
{
    if (m_onRunning)
        m_onRunning(on);
}

void FaceCamera::deliver(const std::optional<PostureSample> &sample, double time)
{
    if (m_onSample)
        m_onSample(sample, time);
}
