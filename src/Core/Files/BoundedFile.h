#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// Every file read on the user's behalf or kept for ourselves goes through here: opening
// never blocks (a FIFO would, for good), only a regular file is read once links are
// resolved (a link to /dev/zero reads forever), and no more than the caller's cap is read.
// Blocking on a slow disk is still possible, so callers read large files off the main thread.
class BoundedFile final
{
public:
    // Refuse: the path itself must not be a link (for callers that resolved links already).
    enum class Links { Follow, Refuse };
    enum class Problem { Missing, NotARegularFile, TooLarge, Unreadable };

    struct Failure
    {
        Problem problem = Problem::Unreadable;
        int error = 0; // the system's error number, for Missing and Unreadable

        // The system's own sentence for the error.
        QString errorText() const;
        friend bool operator==(const Failure &, const Failure &) = default;
    };
    using Read = std::variant<QByteArray, Failure>;

    // The first bytes of a file that may be larger, with the file's size.
    struct Start
    {
        QByteArray bytes;
        qint64 fileSize = 0;
    };
    using StartRead = std::variant<Start, Failure>;

    static Read read(const QString &path, qint64 maxBytes, Links links = Links::Follow);
    // Up to maxBytes from the start of the file, whatever its size.
    static StartRead readStart(const QString &path, qint64 maxBytes);
};
