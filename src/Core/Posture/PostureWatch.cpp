/*
 * Runs a camera while the caller's go-ahead and camera access both hold, feeds its samples to the
 * judge, and turns each verdict into fog state, edge drawing, camera interval and a saved
 * baseline. update() creates and starts the camera, whose two callbacks first check that they come
 * from the current camera. Pausing and camera failure both end in stop(State), which drops the
 * camera, resets the judge and clears the fog. The three setters emit changed() only when the
 * value differs, so callers may repeat a call without extra signals.
 */
#include "Core/Posture/PostureWatch.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QLoggingCategory>
#include <QPointer>

// Info is the lowest level shown by default, so the qCDebug state messages stay silent until
// logging rules enable them.
Q_LOGGING_CATEGORY(lcPosture, "velmarch.posture", QtInfoMsg)

static const QString BaselineKey = QString::fromLatin1(SettingKey::postureBaseline);

// A missing key and a value of another type both give no baseline.
static std::optional<PostureJudge::Baseline> storedBaseline(const Defaults &defaults)
{
    const std::optional<QByteArray> data = defaults.storedData(BaselineKey);
    return data ? PostureJudge::Baseline::fromJson(*data) : std::nullopt;
}

// m_defaults is declared before m_judge, so it is already bound when storedBaseline() reads
// through it. Keep that order in the class.
PostureWatch::PostureWatch(Services services, QObject *parent)
    : QObject(parent)
    , m_defaults(services.defaults)
    , m_access(std::move(services.access))
    , m_makeCamera(std::move(services.makeCamera))
    , m_edges(services.edges)
    , m_playClearSound(std::move(services.playClearSound))
    , m_judge(storedBaseline(m_defaults))
{
    m_learned = m_judge.baseline().has_value();
}

PostureWatch::~PostureWatch()
{
    // Does not go through stop(State), which would emit changed() from an object being destroyed.
    // The edge surface is not owned and must still exist here if a fog is up.
    if (m_camera)
        m_camera->stop();
    if (m_fog && m_edges)
        m_edges->hide();
}

void PostureWatch::update(bool shouldRun)
{
    if (shouldRun && m_access && m_access() == CameraAccess::Authorized) {
        // A camera already held is left alone, so repeated ticks start nothing twice. After a
        // failure none is held, and the next tick tries again.
        if (m_camera || !m_makeCamera)
            return;
        std::unique_ptr<PostureCamera> made = m_makeCamera();
        if (!made) {
            stop(State::Unavailable);
            return;
        }
        m_camera = std::move(made);
        setState(State::Starting);
        // Weak, so that callbacks stored inside the camera do not keep it alive.
        const std::weak_ptr<PostureCamera> camera = m_camera;
        QPointer<PostureWatch> self(this);
        m_camera->start(
            [self, camera](bool running) {
                // The lock also keeps the camera alive until the callback returns, even when
                // stop(State) drops the other reference.
                const std::shared_ptr<PostureCamera> reporting = camera.lock();
                if (!self || !reporting || reporting != self->m_camera)
                    return;
                if (running)
                    self->setState(State::Running);
                else
                    self->stop(State::Unavailable);
            },
            [self, camera](const std::optional<PostureSample> &sample, double time) {
                const std::shared_ptr<PostureCamera> reporting = camera.lock();
                // Samples that arrive before the camera has reported that it runs are dropped.
                if (!self || !reporting || reporting != self->m_camera
                    || self->m_state != State::Running)
                    return;
                self->handle(sample, time);
            });
        return;
    }
    if (m_state != State::Paused)
        stop(State::Paused);
}

void PostureWatch::stop()
{
    if (m_state != State::Paused)
        stop(State::Paused);
}

void PostureWatch::stop(State next)
{
    // The camera is taken out before changed() goes out, so listeners already find hasCamera()
    // false and late callbacks fail their check.
    const std::shared_ptr<PostureCamera> old = std::move(m_camera);
    m_camera.reset();
    setState(next);
    if (old)
        old->stop();
    m_judge.reset();
    if (m_fog)
        clear(false);
}

void PostureWatch::relearn()
{
    m_judge.relearn();
    m_defaults.remove(BaselineKey);
    setLearned(false);
    // A blink fog stays up.
    if (m_fog == FogReason::Posture)
        clear(false);
}

void PostureWatch::handle(const std::optional<PostureSample> &sample, double time)
{
    const std::optional<PostureJudge::Change> change = m_judge.add(sample, time);
    if (!change)
        return;
    if (const auto *fog = std::get_if<PostureJudge::Fog>(&*change)) {
        setFog(fog->reason);
        if (m_edges)
            m_edges->show(fog->reason);
        // A blink fog cuts the interval from 0.5 to 0.125, a quarter; a posture fog or clear()
        // puts it back.
        if (m_camera)
            m_camera->setInterval(fog->reason == FogReason::Blink ? BlinkInterval : Interval);
    } else if (const auto *cleared = std::get_if<PostureJudge::Clear>(&*change)) {
        clear(cleared->chime);
    } else if (const auto *learned = std::get_if<PostureJudge::Learned>(&*change)) {
        const QByteArray json = learned->baseline.toJson();
        // Without usable JSON the old baseline goes too, or the next start would load it in place
        // of the new one.
        if (json.isEmpty())
            m_defaults.remove(BaselineKey);
        else
            m_defaults.setData(BaselineKey, json);
        setLearned(true);
    }
}

void PostureWatch::clear(bool chime)
{
    setFog(std::nullopt);
    if (m_edges)
        m_edges->hide();
    if (m_camera)
        m_camera->setInterval(Interval);
    if (chime && m_playClearSound)
        m_playClearSound();
}

QString PostureWatch::statusText() const
{
    const CameraAccess access = m_access ? m_access() : CameraAccess::Authorized;
    // Access is tested before the state, so a refusal is shown even while paused.
    if (access == CameraAccess::NotDetermined)
        return tr("Camera not asked yet");
    if (access == CameraAccess::Restricted || access == CameraAccess::Denied)
        return tr("Camera not allowed");
    switch (m_state) {
    case State::Paused:
        return tr("Paused while you're away or on a call");
    case State::Starting:
        return tr("Starting camera");
    case State::Running:
        if (m_fog == FogReason::Posture)
            return tr("Asking you to sit up");
        if (m_fog == FogReason::Blink)
            return tr("Asking you to blink");
        return m_learned ? tr("Watching") : tr("Learning your upright posture");
    case State::Unavailable:
        break;
    }
    return tr("Camera unavailable");
}

void PostureWatch::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Indexed by the enum's value: the names must keep the order of State.
    static const char *const names[] = {"paused", "starting", "running", "unavailable"};
    qCDebug(lcPosture) << "posture camera:" << names[int(state)];
    emit changed();
}

void PostureWatch::setFog(std::optional<FogReason> fog)
{
    if (m_fog == fog)
        return;
    m_fog = fog;
    emit changed();
}

void PostureWatch::setLearned(bool learned)
{
    if (m_learned == learned)
        return;
    m_learned = learned;
    emit changed();
}
