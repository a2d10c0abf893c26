#pragma once

#include <QMediaPlayer>
#include <QObject>

#include <functional>

// Opens a video file with a silent player and decides once whether it can
// be a backdrop: it must show a video track and a duration. Deleting it
// stops the player, with no answer after that.
class PlayerVideoCheck final : public QObject
{
public:
    enum class Verdict { Undecided, Usable, Refused };
    // What the player has told so far says about a video.
    static Verdict verdict(QMediaPlayer::MediaStatus status,
                           bool hasVideo,
                           qint64 durationMs,
                           bool failed);

    PlayerVideoCheck(const QUrl &url, std::function<void(bool usable)> decided);
    ~PlayerVideoCheck() override;

private:
    void check();

    QMediaPlayer *m_player;
    std::function<void(bool usable)> m_decided;
    bool m_failed = false;
};
