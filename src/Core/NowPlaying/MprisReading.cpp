/*
 * Turns what a media player reports over MPRIS into a now-playing reading, picks which player to
 * show and decodes embedded artwork. chosen calls reading for each player; reading checks the
 * status and title, gets the app id from playerId and asks isSong for a verdict. artSource sorts
 * an artwork URL by kind, and dataArt decodes the data kind. Nothing is kept between calls beyond
 * one compiled pattern.
 */
#include "Core/NowPlaying/MprisReading.h"

#include <QRegularExpression>
#include <QUrl>

namespace Mpris {

bool isValidId(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // An empty id fails, since the pattern needs at least one character; isPlayerBusName relies on
    // that to refuse a bare prefix.
    return id.size() <= 255 && plain.match(id).hasMatch();
}

bool isPlayerBusName(const QString &name)
{
    return name.startsWith(Prefix) && isValidId(name.mid(Prefix.size()));
}

QString playerId(const QString &busName, const QString &desktopEntry)
{
    if (isValidId(desktopEntry))
        return desktopEntry;
    if (!isPlayerBusName(busName))
        return {};
    QString suffix = busName.mid(Prefix.size());
    // "player.instance42" becomes "player". A suffix that begins with ".instance" is left as it
    // is, since cutting it would leave an empty id.
    const qsizetype instance = suffix.indexOf(QLatin1String(".instance"));
    if (instance > 0)
        suffix.truncate(instance);
    return suffix;
}

static bool spotify(const QString &id)
{
    return id.compare(QLatin1String("spotify"), Qt::CaseInsensitive) == 0
           || id == QLatin1String("com.spotify.Client");
}

bool isSong(const QString &id,
            bool musicPlayer,
            const QString &title,
            const QString &trackId,
            const QString &url)
{
    if (title.isEmpty())
        return false;
    const QString lowerTrack = trackId.toLower();
    const QString lowerUrl = url.toLower();
    for (const char *word : {"/ad/", ":ad:", "advert", "episode", "podcast"})
        if (lowerTrack.contains(QLatin1String(word)) || lowerUrl.contains(QLatin1String(word)))
            return false;
    // For this player the form of the track id decides and musicPlayer is ignored.
    if (spotify(id))
        return trackId.startsWith(QLatin1String("spotify:track:"))
               || trackId.startsWith(QLatin1String("/com/spotify/track/"));
    return musicPlayer;
}

// Lists are joined, so several artists read "A, B"; a value of any other type counts as empty.
static QString text(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.userType() == QMetaType::QString ? value.toString() : QString();
}

std::optional<NowPlayingInfo> reading(const MprisPlayer &player)
{
    const bool playing = player.status == QLatin1String("Playing");
    if (!playing && player.status != QLatin1String("Paused"))
        return std::nullopt;
    const QVariantMap &m = player.metadata;
    NowPlayingInfo info;
    info.title = text(m.value(QStringLiteral("xesam:title"))).left(1000);
    if (info.title.isEmpty())
        return std::nullopt;
    info.artist = text(m.value(QStringLiteral("xesam:artist"))).left(1000);
    info.album = text(m.value(QStringLiteral("xesam:album"))).left(1000);
    info.playing = playing;
    info.app = playerId(player.busName, player.desktopEntry);
    info.appName = player.identity.trimmed().isEmpty() ? player.entryName.trimmed()
                                                       : player.identity.trimmed();
    info.artwork = player.artwork;
    bool ok = false;
    // MPRIS gives the length in microseconds: 215000000 becomes 215.0 s. A missing, zero or
    // negative length leaves duration untouched.
    const qlonglong length = m.value(QStringLiteral("mpris:length")).toLongLong(&ok);
    if (ok && length > 0)
        info.duration = double(length) / 1e6;
    if (player.position && *player.position >= 0) {
        info.elapsed = *player.position;
        info.elapsedAt = player.positionAt;
    }
    info.isSong = isSong(info.app,
                         player.musicPlayer,
                         info.title,
                         text(m.value(QStringLiteral("mpris:trackid"))),
                         text(m.value(QStringLiteral("xesam:url"))));
    return info;
}

int chosen(const QList<MprisPlayer> &players)
{
    int best = -1;
    bool bestPlaying = false;
    for (int i = 0; i < players.size(); ++i) {
        const auto info = reading(players[i]);
        if (!info)
            continue;
        // Playing beats paused whatever the order: a playing player with changed 4 wins over a
        // paused one with 9. Testing best < 0 first keeps players[best] from being read at -1.
        // Equal changed values keep the earlier player.
        const bool better = best < 0 || (info->playing && !bestPlaying)
                            || (info->playing == bestPlaying
                                && players[i].changed > players[best].changed);
        if (better) {
            best = i;
            bestPlaying = info->playing;
        }
    }
    return best;
}

ArtSource artSource(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return ArtSource::None;
    const QString scheme = parsed.scheme().toLower();
    // A file URL that names a host falls through to None, while an http one must name a host.
    if (scheme == QLatin1String("file") && parsed.isLocalFile() && parsed.host().isEmpty())
        return ArtSource::File;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty())
        return ArtSource::Http;
    if (scheme == QLatin1String("data"))
        return ArtSource::Data;
    return ArtSource::None;
}

std::optional<QByteArray> dataArt(const QString &url)
{
    // Either encoding takes at least four characters for every three bytes beyond a short
    // header, so a longer URL is refused before anything is decoded.
    if (url.size() > MaxArtBytes / 3 * 4 + 4096)
        return std::nullopt;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    std::optional<QByteArray> bytes;
    if (url.left(comma).endsWith(QLatin1String(";base64"))) {
        // Aborting on errors makes damaged base64 give none instead of whatever bytes could still
        // be read.
        auto decoded = QByteArray::fromBase64Encoding(payload,
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            bytes = std::move(*decoded);
    } else {
        bytes = QByteArray::fromPercentEncoding(payload);
    }
    // An unescaped payload takes one character per byte, and a URL of up to 11,188,904 characters
    // passes the first test, so the exact limit is applied here to the decoded bytes.
    if (bytes && bytes->size() > MaxArtBytes)
        return std::nullopt;
    return bytes;
}

} // namespace Mpris
