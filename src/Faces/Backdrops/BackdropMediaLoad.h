#pragma once

#include "Faces/Backdrops/Backdrop.h"
#include "Faces/Backdrops/BackdropMedia.h"

#include <QMediaPlayer>
#include <QObject>

#include <chrono>
#include <optional>

class QTimer;
template<typename T>
class QFutureWatcher;

// One opening of a backdrop file: pictures decode on a worker thread, videos
// are opened by a silent player that must show a video track and a duration
// within the decision time. finished() fires once, unless cancelled first.
class BackdropMediaLoad final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds VideoDecisionTime{5000};

    enum class Verdict { Undecided, Usable, Refused };
    // What the player has told so far says about a video.
    static Verdict videoVerdict(QMediaPlayer::MediaStatus status,
                                bool hasVideo,
                                qint64 durationMs,
                                bool failed);

    BackdropMediaLoad(Backdrop kind, const QUrl &url, int maxPixels, QObject *parent = nullptr);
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
    void checkVideo();
    void dropPlayer();

    Backdrop m_kind;
    QUrl m_url;
    int m_maxPixels = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_failed = false;
    std::optional<BackdropMedia> m_result;
    QFutureWatcher<std::optional<BackdropMedia>> *m_photo = nullptr;
    QMediaPlayer *m_player = nullptr;
    QTimer *m_deadline = nullptr;
};
