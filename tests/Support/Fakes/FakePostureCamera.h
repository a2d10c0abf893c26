/*
 * Keeps the callbacks given to start() so a test can fire them itself, and notes each step in a
 * log. A second fake records when the edge fog is shown and hidden.
 */
#pragma once

#include "Core/Posture/PostureCamera.h"

#include <QList>

#include <memory>

// A camera a test drives by hand: it reports running and samples when told.
class FakePostureCamera final : public PostureCamera
{
public:
    struct Log
    {
        int made = 0;
        int started = 0;
        int stopped = 0;
        QList<double> intervals;
    };

    // The log is shared so that a test can still read it after the camera is destroyed; it must
    // not be null.
    explicit FakePostureCamera(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
        ++m_log->made;
    }

    void start(OnRunning onRunning, OnSample onSample) override
    {
        ++m_log->started;
        running = std::move(onRunning);
        sample = std::move(onSample);
    }
    void stop() override { ++m_log->stopped; }
    void setInterval(double seconds) override { m_log->intervals.append(seconds); }

    OnRunning running;
    OnSample sample;

private:
    std::shared_ptr<Log> m_log;
};

class FakeEdgeFog final : public EdgeFogSurface
{
public:
    void show(FogReason reason) override { shown.append(reason); }
    void hide() override { ++hides; }

    QList<FogReason> shown;
    int hides = 0;
};
