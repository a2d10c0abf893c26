#pragma once

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Where readings come from and where transport goes: the session bus in
// the application, a fake in tests. Runs only between start() and stop().
class NowPlayingSource
{
public:
    virtual ~NowPlayingSource() = default;
    // Every reading goes to `report`, equal or not; the model filters.
    virtual void start(std::function<void(const NowPlayingState &)> report) = 0;
    virtual void stop() = 0;
    virtual void send(NowPlayingCommand command) = 0;
};

// The one place that knows what is playing. Views follow it while they are
// on screen; the source runs only while someone follows.
class NowPlayingModel final : public QObject
{
    Q_OBJECT

public:
    // The source is not owned and outlives the model.
    explicit NowPlayingModel(NowPlayingSource &source, QObject *parent = nullptr);
    ~NowPlayingModel() override;

    const NowPlayingState &state() const { return m_state; }
    // Observers hear only of real changes.
    void setState(const NowPlayingState &state);

    // Keeps the source running for as long as the handle lives.
    class Follow
    {
    public:
        explicit Follow(NowPlayingModel &model);
        ~Follow();
        Follow(const Follow &) = delete;
        Follow &operator=(const Follow &) = delete;

    private:
        QPointer<NowPlayingModel> m_model;
    };
    std::unique_ptr<Follow> follow() { return std::make_unique<Follow>(*this); }
    int followers() const { return m_followers; }

    // Transport goes out only while something is playing or paused.
    void send(NowPlayingCommand command);

signals:
    void stateChanged();

private:
    void addFollower();
    void removeFollower();

    NowPlayingSource &m_source;
    NowPlayingState m_state;
    int m_followers = 0;
};
