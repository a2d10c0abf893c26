/*
 * Turns a folder into a list of picture paths, and one path into an image no larger than asked.
 * items() walks the tree and filters by name; albumItems() first looks the album up in albums(),
 * then reuses items() and translates its problems into album ones. image() works on a single path
 * and answers failure with a null image instead of a PhotosProblem. message() turns a problem from
 * a listing into words. No listing or picture is kept between calls.
 */
#include "Core/Photos/PhotosLibrary.h"

#include "Core/Files/BoundedFile.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

static const QString s_settingsPlace = QStringLiteral("Velmarch Settings › Faces › Photos");

bool PhotosLibrary::isPictureName(const QString &fileName)
{
    static const QMimeDatabase database;
    if (QFileInfo(fileName).suffix().isEmpty())
        return false;
    // MatchExtension goes by the name and never opens the file, which keeps a walk over many
    // thousands of entries cheap.
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

PhotosLibrary::Listing PhotosLibrary::items(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return PhotosProblem::FolderMissing;
    // Listing a folder needs the read permission, and reaching what is inside needs the execute
    // permission, so lacking either counts as unreadable.
    if (!info.isReadable() || !info.isExecutable())
        return PhotosProblem::FolderUnreadable;

    QStringList pictures;
    qsizetype seen = 0;
    // Without FollowSymlinks a link loop is never entered; without Hidden
    // neither hidden files nor hidden folders are.
    QDirIterator walk(folder,
                      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                      QDirIterator::Subdirectories);
    // Reaching a limit is not an error: the pictures found so far are returned. Entries of every
    // kind count towards MaximumEntries, so a tree whose first 200000 entries hold no picture is
    // reported as FolderEmpty.
    while (walk.hasNext() && seen < MaximumEntries && pictures.size() < MaximumPictures) {
        const QString path = walk.next();
        ++seen;
        // FIFOs, sockets and devices never hold a picture, and opening a FIFO blocks.
        const QFileInfo entry = walk.fileInfo();
        if ((entry.isFile() || entry.isDir()) && isPictureName(walk.fileName()))
            pictures.append(path);
    }
    if (pictures.isEmpty())
        return PhotosProblem::FolderEmpty;
    return pictures;
}

QString PhotosLibrary::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QList<PhotosLibrary::Album> PhotosLibrary::albums(const QString &pictures)
{
    QList<Album> list;
    const QDir root(pictures);
    // The empty path has to be caught by itself, because QDir takes it to mean the current
    // directory, which exists.
    if (pictures.isEmpty() || !root.exists())
        return list;
    list.append({root.absolutePath(), root.dirName()});
    for (const QFileInfo &sub :
         root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        list.append({sub.absoluteFilePath(), sub.fileName()});
    return list;
}

PhotosLibrary::Listing PhotosLibrary::albumItems(const QString &album, const QString &pictures)
{
    const QList<Album> known = albums(pictures);
    // Comparing as QFileInfo rather than as text lets a different spelling of the same folder
    // match, such as one with a trailing slash. A folder two levels down, such as
    // Pictures/2023/Trip, is not in the list and ends as AlbumMissing.
    const bool found = std::any_of(known.cbegin(), known.cend(), [&album](const Album &entry) {
        return QFileInfo(entry.id) == QFileInfo(album);
    });
    if (!found)
        return PhotosProblem::AlbumMissing;
    const Listing listing = items(album);
    if (const auto *problem = std::get_if<PhotosProblem>(&listing)) {
        // An unreadable album is reported as missing too; FolderEmpty is the one problem that
        // keeps its meaning.
        return *problem == PhotosProblem::FolderEmpty ? PhotosProblem::AlbumEmpty
                                                      : PhotosProblem::AlbumMissing;
    }
    return listing;
}

QImage PhotosLibrary::image(const QString &path, int maxPixels)
{
    if (maxPixels < 1)
        return {};
    BoundedFile::Read read = BoundedFile::read(path, MaximumFileBytes);
    QByteArray *bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return {};
    // The buffer reads from the bytes held in read and does not copy them, so read has to outlive
    // the reader.
    QBuffer buffer(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoTransform(true);
    // This is the stored size, before any rotation by setAutoTransform. Both sides share the limit
    // maxPixels, so turning the picture afterwards cannot break it. At 1500, a 6000 × 4000 picture
    // is decoded as 1500 × 1000; one of 10000 × 3 would get height 0, which expandedTo raises to
    // 1.
    const QSize size = reader.size();
    if (size.isValid() && qMax(size.width(), size.height()) > maxPixels)
        reader.setScaledSize(
            size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // Formats without scaled decoding (PNG) allocate the whole picture first, which Qt's
    // default limit refuses above about 33 megapixels.
    if (size.isValid() && qint64(size.width()) * size.height() <= MaximumDecodedPixels) {
        // A picture of 8000 × 6000 just fits MaximumDecodedPixels and needs 384,000,000 bytes,
        // which divides down to 366 MB; the added one makes up for the rounding. The limit belongs
        // to QImageReader as a whole, not to this reader, and qMax keeps a higher one already set.
        const qint64 megabytes = qint64(size.width()) * size.height() * MaximumBytesPerPixel
                                 / (1024 * 1024);
        reader.setAllocationLimit(int(qMax<qint64>(reader.allocationLimit(), megabytes + 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Formats that cannot decode at a reduced size come back whole.
    if (qMax(image.width(), image.height()) > maxPixels)
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

PhotosLibrary::Message PhotosLibrary::message(PhotosProblem problem, const QString &folderName)
{
    const QString quoted = u'\u201C' + folderName + u'\u201D';
    switch (problem) {
    case PhotosProblem::FolderMissing:
        return {QStringLiteral("folder.badge.questionmark"),
                QStringLiteral("The picture folder is gone"),
                QStringLiteral("Choose another one in ") + s_settingsPlace + u'.'};
    case PhotosProblem::FolderUnreadable:
        return {QStringLiteral("lock"),
                QStringLiteral("Velmarch can't open ") + quoted,
                QStringLiteral("Check the folder's permissions, or choose another folder.")};
    case PhotosProblem::FolderEmpty:
        return {QStringLiteral("photo.on.rectangle"),
                QStringLiteral("No pictures in ") + quoted,
                QStringLiteral("Add some, or choose another folder in ") + s_settingsPlace + u'.'};
    case PhotosProblem::AccessDenied:
        return {QStringLiteral("lock"),
                QStringLiteral("Velmarch can't see your photos"),
                QStringLiteral("Check the permissions of your Pictures folder.")};
    case PhotosProblem::AlbumMissing:
        return {QStringLiteral("photo.on.rectangle"),
                QStringLiteral("The album is gone"),
                QStringLiteral("Choose another one in ") + s_settingsPlace + u'.'};
    case PhotosProblem::AlbumEmpty:
        return {QStringLiteral("photo.on.rectangle"),
                QStringLiteral("The album has no pictures"),
                QStringLiteral("Add some, or choose another album in ") + s_settingsPlace + u'.'};
    case PhotosProblem::Unreadable:
        // The one problem without a detail line.
        return {QStringLiteral("exclamationmark.triangle"),
                QStringLiteral("None of the pictures could be opened"),
                std::nullopt};
    }
    return {};
}
