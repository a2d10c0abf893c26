#pragma once

#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// One media player on the session bus as last read: everything here comes
// from the player itself and is checked before use.
struct MprisPlayer
{
    QString busName;
    QString desktopEntry;
    QString identity;
    QString entryName; // the Name of the player's desktop entry
    QString status;    // "Playing", "Paused", "Stopped"
    QVariantMap metadata;
    std::optional<double> position; // seconds, read at positionAt
    double positionAt = 0;          // seconds since 1970
    quint64 changed = 0;            // order of the last status or track change
    bool musicPlayer = false;
    std::optional<QByteArray> artwork;
};

namespace Mpris {

inline const QString Prefix = QStringLiteral("org.mpris.MediaPlayer2.");

// Only plain ids: letters, digits, dots, underscores and dashes.
bool isValidId(const QString &id);
bool isPlayerBusName(const QString &name);
// The desktop entry when it is valid, else the bus name's suffix without
// its ".instance…"; empty when neither is a valid id.
QString playerId(const QString &busName, const QString &desktopEntry);
// Whether the item is a song: a music player's titled item that is no
// advert, episode or podcast.
bool isSong(const QString &id,
            bool musicPlayer,
            const QString &title,
            const QString &trackId,
            const QString &url);
// The reading a player gives; none unless Playing or Paused with a title.
std::optional<NowPlayingInfo> reading(const MprisPlayer &player);
// The player to show: the latest changed one playing, else the latest
// changed one paused; -1 when none has a reading.
int chosen(const QList<MprisPlayer> &players);

enum class ArtSource { None, File, Http, Data };
// Local files, http(s) and data URLs only.
ArtSource artSource(const QString &url);
inline constexpr qint64 MaxArtBytes = 8 * 1024 * 1024;
// The picture a data URL carries, base64 or percent-encoded; none when it does not decode or
// is larger than MaxArtBytes.
std::optional<QByteArray> dataArt(const QString &url);

} // namespace Mpris
