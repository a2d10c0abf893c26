#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A process's resident memory now, in megabytes (this process's when no id
// is given); -1 when it cannot be read.
inline qint64 residentMegabytes(const QString &pid = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}
