/*
 * Follows a chosen file from its URL to something a backdrop can show. The first tests call the
 * checks directly: which URLs pass for a kind, how a picture is reduced and turned, and what a
 * player's state says about a video. The later ones run BackdropMediaLoad, which is started,
 * answers through finished() from the event loop and can be cancelled in between. Pictures and
 * text files are written into temporary folders, while the clips come from VELMARCH_TEST_DATA.
 */
#include "Faces/Backdrops/BackdropMedia.h"
#include "Core/WorkPool.h"
#include "Faces/Backdrops/BackdropMediaLoad.h"
#include "Faces/Backdrops/PlayerVideoCheck.h"
#include "Support/LinkedVideo.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// ASSERT_TRUE needs a function that returns void, and its failure leaves this helper alone: the
// calling test still runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The name is fixed, so a second call for the same folder overwrites the first picture. The
// default 2:1 shape is what the expected sizes are worked from.
QString picture(const QTemporaryDir &dir, QSize size = {400, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath("picture.png");
    image.save(path);
    return path;
}

} // namespace

TEST(BackdropMedia, onlyLocalRegularFilesThatAreNotPlaylists)
{
    QTemporaryDir dir;
    const QString png = picture(dir);
    // The same bytes go under two playlist suffixes and one movie suffix. A check of the suffix
    // alone would let clip.mp4 through, so that row needs a look at the content.
    const QByteArray playlist = "#EXTM3U\n#EXTINF:10,Clip\nhttp://example.com/clip.mp4\n";
    write(dir.filePath("list.m3u"), playlist);
    write(dir.filePath("list.m3u8"), playlist);
    write(dir.filePath("clip.mp4"), playlist);
    write(dir.filePath("radio.pls"),
          "[playlist]\nFile1=http://example.com/a.mp3\nNumberOfEntries=1\n");
    write(dir.filePath("notes.txt"), "just words\n");
    // The movie suffix makes sure that the type of the entry decides, not its name.
    QDir(dir.path()).mkdir("folder.mp4");
    // The link leads to a regular file and is accepted. The pipe made next has no writer, so
    // merely opening it for reading in blocking mode would hang.
    QFile::link(png, dir.filePath("link.png"));
    ::mkfifo(QFile::encodeName(dir.filePath("pipe.mp4")).constData(), 0600);

    struct Case
    {
        const char *name;
        QUrl url;
        Backdrop kind;
        bool accepted;
    };
    // The kind is part of the question: the last row offers the same good picture as the first,
    // but Aurora takes no file.
    const Case cases[] = {
        {"a picture", fileUrl(png), Backdrop::Photo, true},
        {"a link to a picture", fileUrl(dir.filePath("link.png")), Backdrop::Photo, true},
        {"a missing file", fileUrl(dir.filePath("gone.png")), Backdrop::Photo, false},
        {"a directory", fileUrl(dir.filePath("folder.mp4")), Backdrop::Video, false},
        {"a named pipe", fileUrl(dir.filePath("pipe.mp4")), Backdrop::Video, false},
        {"a device", fileUrl("/dev/zero"), Backdrop::Video, false},
        {"an m3u playlist", fileUrl(dir.filePath("list.m3u")), Backdrop::Video, false},
        {"an m3u8 playlist", fileUrl(dir.filePath("list.m3u8")), Backdrop::Video, false},
        {"a pls playlist", fileUrl(dir.filePath("radio.pls")), Backdrop::Video, false},
        {"a playlist named like a movie", fileUrl(dir.filePath("clip.mp4")), Backdrop::Video, false},
        {"plain text as a video", fileUrl(dir.filePath("notes.txt")), Backdrop::Video, false},
        {"a web address", QUrl("https://example.com/clip.mp4"), Backdrop::Video, false},
        {"a relative path", QUrl("picture.png"), Backdrop::Photo, false},
        {"a picture for an ambient kind", fileUrl(png), Backdrop::Aurora, false},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, as the loop shares one line for the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackdropMedia::isAcceptableFile(c.url, c.kind), c.accepted);
    }
}

TEST(BackdropMedia, picturesDecodeWithinTheirPixelLimit)
{
    QTemporaryDir dir;
    const QUrl url = fileUrl(picture(dir, {400, 200}));
    struct Case
    {
        const char *name;
        int maxPixels;
        std::optional<QSize> size;
    };
    // The limit bounds the longer side and keeps the shape: 400x200 at 100 becomes 100x50, and at
    // 1000 nothing is enlarged. At 1 the height would come to half a pixel, yet the result must be
    // 1x1 and not an empty image. At 0 there is no media at all.
    const Case cases[] = {
        {"larger than the screen is reduced", 100, QSize(100, 50)},
        {"smaller than the screen stays", 1000, QSize(400, 200)},
        {"a probe of one pixel", 1, QSize(1, 1)},
        {"no pixels answers none", 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto media = BackdropMedia::loadPhoto(url, c.maxPixels);
        // Stops the whole test, not just this row, when one side has a value and the other has
        // none, so c.size is never read while empty.
        ASSERT_EQ(media.has_value(), c.size.has_value());
        if (media) {
            EXPECT_EQ(media->kind, BackdropMedia::Kind::Photo);
            EXPECT_EQ(media->image.size(), *c.size);
        }
    }
    // Bytes that are no picture.
    write(dir.filePath("broken.png"), "not a picture at all");
    EXPECT_EQ(BackdropMedia::loadPhoto(fileUrl(dir.filePath("broken.png")), 100), std::nullopt);
}

TEST(BackdropMedia, picturesComeUpright)
{
    QTemporaryDir dir;
    QImage image(QSize(60, 20), QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = dir.filePath("turned.jpg");
    QImageWriter writer(path);
    // For a JPEG the turn is stored as orientation data beside pixels that stay 60x20, so a reader
    // has to apply it.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(image));
    const auto media = BackdropMedia::loadPhoto(fileUrl(path), 30);
    ASSERT_TRUE(media.has_value());
    // Upright the picture is 20x60, and the limit of 30 on its longer side halves that to 10x30.
    // Ignoring the orientation would give 30x10.
    EXPECT_EQ(media->image.size(), QSize(10, 30));
}

TEST(PlayerVideoCheck, verdict)
{
    using V = PlayerVideoCheck::Verdict;
    struct Case
    {
        const char *name;
        QMediaPlayer::MediaStatus status;
        bool hasVideo;
        qint64 duration;
        bool failed;
        V verdict;
    };
    // A loaded file with video but no duration stays undecided, because the duration may still
    // come, whereas a loaded file without video is refused at once. The last row equals the movie
    // row except for the failed flag, so an error outweighs everything that looks usable.
    const Case cases[] = {
        {"still loading", QMediaPlayer::LoadingMedia, false, 0, false, V::Undecided},
        {"a movie", QMediaPlayer::LoadedMedia, true, 4000, false, V::Usable},
        {"buffered movie", QMediaPlayer::BufferedMedia, true, 4000, false, V::Usable},
        {"audio only", QMediaPlayer::LoadedMedia, false, 4000, false, V::Refused},
        {"no duration yet", QMediaPlayer::LoadedMedia, true, 0, false, V::Undecided},
        {"invalid", QMediaPlayer::InvalidMedia, false, 0, false, V::Refused},
        {"an error", QMediaPlayer::LoadedMedia, true, 4000, true, V::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerVideoCheck::verdict(c.status, c.hasVideo, c.duration, c.failed), c.verdict);
    }
}

TEST(BackdropMediaLoad, answersLaterAndDropsCancelledResults)
{
    QTemporaryDir dir;
    const QUrl url = fileUrl(picture(dir));
    {
        BackdropMediaLoad load(Backdrop::Photo, url, 50);
        QSignalSpy finished(&load, &BackdropMediaLoad::finished);
        load.start();
        // wait() runs the event loop and counts only signals sent after it begins. It would time
        // out here if start() had already answered. The picture of 400x200 then arrives as 50x25.
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(load.result().has_value());
        EXPECT_EQ(load.result()->image.size(), QSize(50, 25));
    }
    {
        // Refusals also come through the event loop, never inside start().
        BackdropMediaLoad load(Backdrop::Video, QUrl("https://example.com/clip.mp4"), 0);
        QSignalSpy finished(&load, &BackdropMediaLoad::finished);
        load.start();
        EXPECT_EQ(finished.count(), 0);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(load.result(), std::nullopt);
    }
    {
        // Without the video module a good video is refused the same way.
        const QUrl clip = QUrl::fromLocalFile(
            QStringLiteral(VELMARCH_TEST_DATA "/backdrops/clip.webm"));
        // The last argument supplies the video module, and here it supplies null. The same clip is
        // accepted in the next test, so the missing module is what causes the refusal.
        BackdropMediaLoad load(Backdrop::Video, clip, 0, nullptr, [] { return nullptr; });
        QSignalSpy finished(&load, &BackdropMediaLoad::finished);
        load.start();
        EXPECT_EQ(finished.count(), 0);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(load.result(), std::nullopt);
    }
    {
        BackdropMediaLoad load(Backdrop::Photo, url, 50);
        QSignalSpy finished(&load, &BackdropMediaLoad::finished);
        load.start();
        load.cancel();
        // The order matters. Once the pool is idle, any result has been handed over, and the two
        // calls below deliver what is queued for this thread. Without them the count could be 0
        // just because the answer had not arrived yet.
        WorkPool::shared().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 0);
        // A cancelled load does not count as finished, so isFinished() cannot be used to wait for
        // its end.
        EXPECT_FALSE(load.isFinished());
    }
}

TEST(BackdropMediaLoad, aShortClipIsUsableAndAnAudioFileIsNot)
{
    struct Case
    {
        const char *name;
        const char *file;
        bool usable;
    };
    const Case cases[] = {
        {"a one-second clip", "clip.webm", true},
        {"sound only", "tone.ogg", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = fileUrl(QStringLiteral(VELMARCH_TEST_DATA "/backdrops/") + c.file);
        BackdropMediaLoad load(Backdrop::Video, url, 0, nullptr, linkedVideo);
        QSignalSpy finished(&load, &BackdropMediaLoad::finished);
        load.start();
        // The count is looked at first because wait() misses a signal sent before it was called.
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
        // Sound without a picture is an ordinary refusal: finished() still comes, with an empty
        // result.
        ASSERT_EQ(load.result().has_value(), c.usable);
        if (c.usable) {
            EXPECT_EQ(load.result()->kind, BackdropMedia::Kind::Video);
            EXPECT_EQ(load.result()->url, url);
        }
    }
}
