/*
 * Turns the player's signals into a single yes or no about a video. Each status, track, duration
 * or error signal runs check(), which reads the player's state afresh and passes it to verdict();
 * while that says Undecided, the next signal is awaited. An emptied m_decided marks that the
 * answer has been given or is no longer wanted.
 */
#include "Faces/Backdrops/PlayerVideoCheck.h"

#include <utility>

PlayerVideoCheck::Verdict PlayerVideoCheck::verdict(QMediaPlayer::MediaStatus status,
                                                    bool hasVideo,
                                                    qint64 durationMs,
                                                    bool failed)
{
    // A failure outranks the status, so an error refuses even a video that has loaded.
    if (failed || status == QMediaPlayer::InvalidMedia)
        return Verdict::Refused;
    const bool loaded = status == QMediaPlayer::LoadedMedia
                        || status == QMediaPlayer::BufferingMedia
                        || status == QMediaPlayer::BufferedMedia;
    if (!loaded)
        return Verdict::Undecided;
    // Once loaded the player knows the tracks; a duration may come later.
    if (!hasVideo)
        return Verdict::Refused;
    return durationMs > 0 ? Verdict::Usable : Verdict::Undecided;
}

PlayerVideoCheck::PlayerVideoCheck(const QUrl &url, std::function<void(bool usable)> decided)
    // No audio output: the player stays silent.
    : m_player(new QMediaPlayer(this))
    , m_decided(std::move(decided))
{
    // Connected before setSource(), so that no signal raised while the source is being set is
    // missed.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &PlayerVideoCheck::check);
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, &PlayerVideoCheck::check);
    connect(m_player, &QMediaPlayer::durationChanged, this, &PlayerVideoCheck::check);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] {
        // Stays set, so a later signal cannot turn the failure back into a usable video.
        m_failed = true;
        check();
    });
    m_player->setSource(url);
}

PlayerVideoCheck::~PlayerVideoCheck()
{
    // Emptied first: should stopping the player still lead to check(), it returns without calling
    // out.
    m_decided = nullptr;
    m_player->disconnect(this);
    m_player->stop();
    m_player->setSource(QUrl());
}

void PlayerVideoCheck::check()
{
    if (!m_decided)
        return;
    const Verdict v = verdict(m_player->mediaStatus(),
                              m_player->hasVideo(),
                              m_player->duration(),
                              m_failed);
    if (v == Verdict::Undecided)
        return;
    // Once only: the caller may drop this object from inside the call.
    std::exchange(m_decided, nullptr)(v == Verdict::Usable);
}
