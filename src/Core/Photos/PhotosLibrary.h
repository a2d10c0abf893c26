#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Why no picture can be shown; the face shows each one's message.
enum class PhotosProblem {
    FolderMissing,
    FolderUnreadable,
    FolderEmpty,
    AccessDenied,
    AlbumMissing,
    AlbumEmpty,
    Unreadable,
};

// The picture source of the photos face: folders on disk, and the albums
// of the user's Pictures folder. Stateless and blocking: call it off the
// main thread.
class PhotosLibrary final
{
public:
    struct Message
    {
        QString symbol;
        QString title;
        std::optional<QString> detail;

        friend bool operator==(const Message &, const Message &) = default;
    };

    struct Album
    {
        QString id; // the folder's absolute path
        QString title;

        friend bool operator==(const Album &, const Album &) = default;
    };

    // A walk stops here, so a huge tree cannot hold the thread or the memory.
    static constexpr qsizetype MaximumEntries = 200000;
    static constexpr qsizetype MaximumPictures = 50000;
    // A picture file larger than this is not read, and one with more pixels than this is
    // decoded only by formats that can decode at a reduced size (JPEG). 16-bit colour takes
    // eight bytes a pixel while it is decoded.
    static constexpr qint64 MaximumFileBytes = 256 * 1024 * 1024;
    static constexpr qint64 MaximumDecodedPixels = 48'000'000;
    static constexpr qint64 MaximumBytesPerPixel = 8;

    using Listing = std::variant<QStringList, PhotosProblem>;

    // Every picture file below the folder, at any depth, in walk order.
    // Links are not followed and hidden files and folders are skipped; the
    // extension alone says what a picture is.
    static Listing items(const QString &folder);
    // An album is a folder: the Pictures folder or one directly inside it.
    static Listing albumItems(const QString &album, const QString &pictures = picturesFolder());
    // The Pictures folder first, then its sub-folders by name.
    static QList<Album> albums(const QString &pictures = picturesFolder());
    static QString picturesFolder();

    // The picture upright, its longest side at most maxPixels, decoded at
    // reduced size where the format allows; null on any failure.
    static QImage image(const QString &path, int maxPixels);

    // folderName is the last part of the folder setting.
    static Message message(PhotosProblem problem, const QString &folderName);
    static bool isPictureName(const QString &fileName);
};
