/*
 * Checks finding pictures in folders and albums, loading them as small upright images, and the
 * messages for what goes wrong. Each test that touches the disk builds its own temporary folder. A
 * listing is either a list of paths or a PhotosProblem, so the tests look at which of the two came
 * back before or while they read it. Loading reports failure differently, with a null image.
 */
#include "Core/Photos/PhotosLibrary.h"

#include "Support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLocalServer>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Makes the missing parent folders too, so a test can name a deep path directly. The single byte
// is no valid picture, which suits the walks: they must list files without decoding them.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Strips the temporary root, which differs on each run, and sorts, so the expected lists don't
// depend on the order of the walk. A listing that holds a problem comes out as an empty list.
QStringList relative(const PhotosLibrary::Listing &listing, const QString &root)
{
    QStringList names;
    if (const auto *items = std::get_if<QStringList>(&listing)) {
        for (const QString &path : *items)
            names.append(QDir(root).relativeFilePath(path));
    }
    names.sort();
    return names;
}

TEST(PhotosLibraryTest, WalkFindsPicturesByExtensionAtAnyDepth)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The mix shows that the extension's case doesn't matter and that hidden files, and files in
    // hidden folders, are left out. The last entry makes album.jpg a folder, and the expected list
    // holds it all the same.
    for (const char *name : {"a.jpg",
                             "deep/er/still/b.PNG",
                             "c.heic",
                             "notes.txt",
                             "clip.mov",
                             "noextension",
                             ".hidden.jpg",
                             ".hidden/d.jpg",
                             "album.jpg/inside.txt"})
        touch(root + u'/' + QString::fromUtf8(name));
    // A link loop and a link out of the folder are not followed.
    QFile::link(root, root + u"/loop"_qs);
    // A second temporary folder, so far.jpg can be reached from root only through the link. If
    // links were followed, away/far.jpg would show up in the list.
    QTemporaryDir outside;
    touch(outside.path() + u"/far.jpg"_qs);
    QFile::link(outside.path(), root + u"/away"_qs);

    EXPECT_EQ(relative(PhotosLibrary::items(root), root),
              (QStringList{u"a.jpg"_qs, u"album.jpg"_qs, u"c.heic"_qs, u"deep/er/still/b.PNG"_qs}));
}

TEST(PhotosLibraryTest, WalkSkipsFifosSocketsAndDevicesAndTheyNeverBlock)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + u"/a.jpg"_qs);
    const QString fifo = root + u"/pipe.jpg"_qs;
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. /dev/zero below is the opposite trap: reading it never comes to an end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(u"/dev/zero"_qs, root + u"/zero.png"_qs));
    QLocalServer socket;
    socket.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(socket.listen(root + u"/socket.png"_qs));

    EXPECT_EQ(relative(PhotosLibrary::items(root), root), QStringList{u"a.jpg"_qs});
    // Set up before the two loads, since these are the calls that could hang; both must come back
    // with a null image.
    const HangGuard guard;
    EXPECT_TRUE(PhotosLibrary::image(fifo, 100).isNull());
    EXPECT_TRUE(PhotosLibrary::image(root + u"/zero.png"_qs, 100).isNull());
}

TEST(PhotosLibraryTest, APictureAboveQtsDefaultAllocationLimitBecomesAThumbnail)
{
    QTemporaryDir dir;
    // 6000 x 6000 decodes to 144 MB: past the 128 MB Qt allows by default, and PNG cannot
    // decode at a reduced size. Red on the left, blue on the right.
    const QString path = dir.path() + u"/large.png"_qs;
    {
        // The enclosing block frees these 144 MB before the thumbnail is made.
        QImage large(6000, 6000, QImage::Format_RGB32);
        large.fill(Qt::blue);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&large).fillRect(0, 0, 3000, 6000, Qt::red);
        ASSERT_TRUE(large.save(path));
    }
    const QImage thumbnail = PhotosLibrary::image(path, 500);
    ASSERT_EQ(thumbnail.size(), QSize(500, 500));
    // The colours meet at x = 250, so x = 100 and x = 400 lie well inside each half, away from
    // pixels blended by scaling.
    EXPECT_GT(thumbnail.pixelColor(100, 250).red(), 200);
    EXPECT_GT(thumbnail.pixelColor(400, 250).blue(), 200);
}

TEST(PhotosLibraryTest, FolderProblems)
{
    QTemporaryDir dir;
    touch(dir.path() + u"/file.jpg"_qs);
    QDir(dir.path()).mkpath(u"empty/sub"_qs);
    touch(dir.path() + u"/empty/sub/readme.txt"_qs);
    struct Case
    {
        QString path;
        PhotosProblem problem;
    };
    // A plain file in place of a folder counts as missing. The folder "empty" does hold a file two
    // levels down, but readme.txt is no picture, so it still counts as empty.
    const Case cases[] = {
        {dir.path() + u"/gone"_qs, PhotosProblem::FolderMissing},
        {dir.path() + u"/file.jpg"_qs, PhotosProblem::FolderMissing},
        {dir.path() + u"/empty"_qs, PhotosProblem::FolderEmpty},
        {QString(), PhotosProblem::FolderMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        const PhotosLibrary::Listing listing = PhotosLibrary::items(c.path);
        // Stops here if a list came back, because std::get below would throw.
        ASSERT_TRUE(std::holds_alternative<PhotosProblem>(listing));
        EXPECT_EQ(std::get<PhotosProblem>(listing), c.problem);
    }
}

TEST(PhotosLibraryTest, AlbumsAreThePicturesFolderAndItsSubfolders)
{
    QTemporaryDir pictures;
    touch(pictures.path() + u"/Trips/x.jpg"_qs);
    QDir(pictures.path()).mkpath(u"Empty"_qs);
    const QList<PhotosLibrary::Album> albums = PhotosLibrary::albums(pictures.path());
    // The folder itself comes first, followed by Empty and Trips. The indexes below rely on this
    // count.
    ASSERT_EQ(albums.size(), 3);
    EXPECT_EQ(albums[0].id, QDir(pictures.path()).absolutePath());
    EXPECT_EQ(albums[1].title, u"Empty"_qs);
    EXPECT_EQ(albums[2].title, u"Trips"_qs);

    EXPECT_EQ(relative(PhotosLibrary::albumItems(albums[2].id, pictures.path()), albums[2].id),
              QStringList{u"x.jpg"_qs});
    EXPECT_EQ(std::get<PhotosProblem>(PhotosLibrary::albumItems(albums[1].id, pictures.path())),
              PhotosProblem::AlbumEmpty);
    EXPECT_EQ(std::get<PhotosProblem>(
                  PhotosLibrary::albumItems(pictures.path() + u"/Gone"_qs, pictures.path())),
              PhotosProblem::AlbumMissing);
    // Only albums of the Pictures folder: another folder is not one.
    QTemporaryDir elsewhere;
    // This folder exists, so the answer comes from where it lies and not from whether it can be
    // found.
    EXPECT_EQ(std::get<PhotosProblem>(PhotosLibrary::albumItems(elsewhere.path(), pictures.path())),
              PhotosProblem::AlbumMissing);
}

TEST(PhotosLibraryTest, ImagesComeUprightAndSmall)
{
    QTemporaryDir dir;
    // Wide picture, red on the left, stored with "rotate 90" in its EXIF data.
    QImage wide(400, 200, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            wide.setPixelColor(x, y, Qt::red);
    const QString rotated = dir.path() + u"/rotated.jpg"_qs;
    QImageWriter writer(rotated);
    // The writer stores the turn beside the pixels, which stay 400 x 200 in the file. Only a
    // reader that applies it gets the upright picture.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(wide));

    const QImage upright = PhotosLibrary::image(rotated, 100);
    ASSERT_FALSE(upright.isNull());
    // Turned upright the picture is 200 x 400, and fitting its longer side into 100 gives 50 x
    // 100.
    EXPECT_EQ(upright.size(), QSize(50, 100));
    // Turned clockwise: the red half is now on top.
    EXPECT_GT(upright.pixelColor(25, 10).red(), 200);
    // JPEG changes colours slightly, so the checks ask for a strong channel and not for pure red
    // or blue.
    EXPECT_GT(upright.pixelColor(25, 90).blue(), 200);

    const QString small = dir.path() + u"/small.png"_qs;
    ASSERT_TRUE(wide.save(small));
    EXPECT_EQ(PhotosLibrary::image(small, 1000).size(), QSize(400, 200)) << "never enlarged";

    // The name promises a JPEG but the content is one byte, so this one fails in decoding, while
    // gone.jpg fails because there is no file.
    const QString broken = dir.path() + u"/broken.jpg"_qs;
    touch(broken);
    EXPECT_TRUE(PhotosLibrary::image(broken, 100).isNull());
    EXPECT_TRUE(PhotosLibrary::image(dir.path() + u"/gone.jpg"_qs, 100).isNull());
    EXPECT_TRUE(PhotosLibrary::image(small, 0).isNull());
}

TEST(PhotosLibraryTest, MessagesNameTheFolder)
{
    const PhotosLibrary::Message empty = PhotosLibrary::message(PhotosProblem::FolderEmpty,
                                                                u"Trips"_qs);
    EXPECT_EQ(empty.title, u"No pictures in \u201CTrips\u201D"_qs);
    EXPECT_EQ(PhotosLibrary::message(PhotosProblem::Unreadable, {}).detail, std::nullopt);
    EXPECT_EQ(PhotosLibrary::message(PhotosProblem::FolderMissing, {}).title,
              u"The picture folder is gone"_qs);
}

} // namespace
