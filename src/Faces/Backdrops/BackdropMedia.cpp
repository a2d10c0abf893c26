/*
 * Decides which files may serve as a backdrop and wraps the chosen one: a photo is decoded at
 * once, a video is carried only as its address and a fresh identity. loadPhoto() makes the file
 * check itself, while video() makes none, so its caller has to call isAcceptableFile() first.
 */
#include "Faces/Backdrops/BackdropMedia.h"

#include "Core/Photos/PhotosLibrary.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <atomic>

#include <sys/stat.h>

static bool isPlaylist(const QMimeType &type)
{
    static const char *const playlists[] = {
        "audio/x-mpegurl",
        "application/vnd.apple.mpegurl",
        "audio/x-scpls",
        "application/xspf+xml",
        "audio/x-ms-asx",
        "application/vnd.ms-wpl",
        "application/smil+xml",
        "text/uri-list",
        "video/vnd.mpegurl",
        "application/x-quicktime-media-link",
        "audio/x-ms-wax",
        "video/x-ms-wvx",
    };
    for (const char *name : playlists) {
        // Matches types derived from a listed one as well as the listed type itself.
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

bool BackdropMedia::isAcceptableFile(const QUrl &url, Backdrop kind)
{
    if ((kind != Backdrop::Photo && kind != Backdrop::Video) || !url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    // stat follows links: a link to a regular file is fine, to a device or a
    // pipe it is not.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const QMimeDatabase mimes;
    // Name and content are judged separately, as either can give a playlist away: one renamed to
    // clip.mp4 passes here and is left to the content test below.
    if (isPlaylist(mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension)))
        return false;
    const QMimeType content = mimes.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (isPlaylist(content))
        return false;
    // Plain text is a playlist to some players whatever its name says.
    return kind == Backdrop::Photo || !content.inherits(QStringLiteral("text/plain"));
}

std::optional<BackdropMedia> BackdropMedia::loadPhoto(const QUrl &url, int maxPixels)
{
    if (maxPixels <= 0 || !isAcceptableFile(url, Backdrop::Photo))
        return std::nullopt;
    QImage image = PhotosLibrary::image(url.toLocalFile(), maxPixels);
    if (image.isNull())
        return std::nullopt;
    BackdropMedia media;
    media.kind = Kind::Photo;
    media.image = std::move(image);
    return media;
}

BackdropMedia BackdropMedia::video(const QUrl &url)
{
    static std::atomic<quint64> s_next = 1;
    BackdropMedia media;
    media.kind = Kind::Video;
    media.url = url;
    // Counting from 1 leaves 0 to photos. The same address opened twice gets two identities, so
    // the two results compare unequal.
    media.identity = s_next++;
    return media;
}
