#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file through a new one beside it and a rename, so that readers see the old
// text or the new one, never a part.
struct FileWrite
{
    enum class Existing { Replace, Keep };

    QString failed; // the step that failed and why; empty when written
    int error = 0;  // its errno

    bool ok() const { return failed.isEmpty(); }

    // With Existing::Replace a link at path is followed to the file it names, and anything
    // there that is not a regular file (a FIFO, a device, a folder) is refused, nothing
    // written. With Existing::Keep an existing file, or link, at path is left alone and the
    // write fails with EEXIST.
    static FileWrite write(const QString &path, const QByteArray &bytes, Existing existing);

    // Removes the temporary copies that writes of path cut short (by a kill, a crash) left
    // beside the file it names, passing over those a writer still holds. Gives how many went.
    static int removeLeftovers(const QString &path);
};
