#pragma once

#include <QByteArray>
#include <QString>

// A shared object checked before the loader maps it: a file cut short maps
// segments past its end, and the first touch of those pages is SIGBUS, not
// an error the loader could report.
namespace ModuleFile {

// How many bytes from the start damage() needs at most.
constexpr qint64 HeaderBytes = 64 * 1024;

// What is wrong with an ELF file of this machine's class, given its first
// bytes and its size; empty when every segment lies inside the file.
QString damage(const QByteArray &start, qint64 fileSize);

// The same for the file at the path, read through a bounded reader; also
// says when it cannot be read.
QString check(const QString &path);

} // namespace ModuleFile
