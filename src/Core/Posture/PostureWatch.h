#pragma once

#include "Core/Posture/PostureCamera.h"
#include "Core/Posture/PostureJudge.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Defaults;

// The one live model of the posture and blink watch. The break scheduler
// says on every tick whether it may run; while it may and the camera is
// allowed, a camera feeds the judge, and the judge's verdicts raise and clear
// the edge fog. Main thread only; it has no timer of its own.
class PostureWatch final : public QObject
{
    Q_OBJECT

public:
    enum class State { Paused, Starting, Running, Unavailable };

    struct Services
    {
        Defaults &defaults;
        std::function<CameraAccess()> access;
        std::function<std::unique_ptr<PostureCamera>()> makeCamera;
        EdgeFogSurface *edges = nullptr; // none: the fog is not drawn
        // The clearing sound, when the user's rules allow it.
        std::function<void()> playClearSound = {};
    };

    static constexpr double Interval = 0.5;
    static constexpr double BlinkInterval = 0.125;

    explicit PostureWatch(Services services, QObject *parent = nullptr);
    ~PostureWatch() override;

    void update(bool shouldRun);
    // Pauses: camera released, judge reset, a fog cleared without sound.
    void stop();
    // The next face samples teach a new upright position.
    void relearn();
    QString statusText() const;

    State state() const { return m_state; }
    std::optional<FogReason> fog() const { return m_fog; }
    bool learned() const { return m_learned; }
    bool hasCamera() const { return m_camera != nullptr; }

signals:
    // state, fog or learned changed.
    void changed();

private:
    void stop(State next);
    void handle(const std::optional<PostureSample> &sample, double time);
    void clear(bool chime);
    void setState(State state);
    void setFog(std::optional<FogReason> fog);
    void setLearned(bool learned);

    Defaults &m_defaults;
    std::function<CameraAccess()> m_access;
    std::function<std::unique_ptr<PostureCamera>()> m_makeCamera;
    EdgeFogSurface *m_edges;
    std::function<void()> m_playClearSound;

    State m_state = State::Paused;
    std::optional<FogReason> m_fog;
    bool m_learned = false;
    std::shared_ptr<PostureCamera> m_camera;
    PostureJudge m_judge;
};
