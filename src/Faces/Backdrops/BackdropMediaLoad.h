#pragma once

#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropMedia.h"
#include "Faces/Backdrops/VideoPorts.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;
template<typename T>
class QFutureWatcher;

// One opening of a backdrop file: pictures decode on a worker thread, videos
// are opened by a silent player that must show a video track and a duration
// within the decision time; without the video module no video is usable.
// finished() fires once, unless cancelled first.
class BackdropMediaLoad final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds VideoDecisionTime{5000};

    BackdropMediaLoad(Backdrop kind,
                      const QUrl &url,
                      int maxPixels,
                      QObject *parent = nullptr,
                      VideoSource video = installedVideo);
    ~BackdropMediaLoad() override;

    void start();
    // Drops any result still to come, and stops the player's loading.
    void cancel();

    bool isFinished() const { return m_finished; }
    // None when the file cannot be used.
    const std::optional<BackdropMedia> &result() const { return m_result; }

signals:
    void finished();

private:
    void finish(std::optional<BackdropMedia> media);
    void startVideo();
    void dropPlayer();

    Backdrop m_kind;
    QUrl m_url;
    int m_maxPixels = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_cancelled = false;
    VideoSource m_video;
    std::optional<BackdropMedia> m_result;
    QFutureWatcher<std::optional<BackdropMedia>> *m_photo = nullptr;
    std::unique_ptr<QObject> m_check;
    QTimer *m_deadline = nullptr;
};
