/*
 * Fetches machine figures from kernel files, statvfs and sysconf. The file-based ones go through
 * path(), which puts them under the root, and readFile(), which returns a bounded buffer, before a
 * ProcTexts parser turns the bytes into values. A source that cannot be read gives an empty result
 * rather than an error, and the processor count falls back to 1.
 */
#include "Core/System/ProcHostStats.h"

#include "Core/System/ProcTexts.h"

#include <QDir>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

ProcHostStats::ProcHostStats(QString root, QString volumePath)
    : m_root(std::move(root))
    , m_volumePath(std::move(volumePath))
{
    if (!m_root.endsWith(u'/'))
        m_root += u'/';
}

QString ProcHostStats::path(const char *relative) const
{
    return m_root + QLatin1String(relative);
}

// Reads to the end of the file instead of asking for a size, since files under /proc report 0.
// With the default limit the buffer grows 4096, 16384, 65536, 262144 and then stops.
std::optional<QByteArray> ProcHostStats::readFile(const QString &path, qsizetype limit)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link only as the last path component; links among the directories still
    // work. O_NONBLOCK keeps the open from waiting on a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(qMin<qsizetype>(limit, 4096));
    qsizetype filled = 0;
    for (;;) {
        // The buffer must have room before read(), because a zero-byte request returns 0 and would
        // look like the end of the file.
        if (filled == bytes.size()) {
            if (bytes.size() >= limit)
                break;
            bytes.resize(qMin(limit, bytes.size() * 4));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        // An error drops what was already read, so a failed read gives none and not a partial
        // text.
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

std::optional<HostStats::Ticks> ProcHostStats::cpuTicks()
{
    // The first line is all we need.
    const std::optional<QByteArray> text = readFile(path("proc/stat"), 4096);
    return text ? ProcTexts::parseCpuTicks(*text) : std::nullopt;
}

std::optional<HostStats::Memory> ProcHostStats::memory()
{
    const std::optional<QByteArray> text = readFile(path("proc/meminfo"), 16 * 1024);
    return text ? ProcTexts::parseMemory(*text) : std::nullopt;
}

HostStats::Interfaces ProcHostStats::interfaceBytes()
{
    const std::optional<QByteArray> text = readFile(path("proc/net/dev"));
    return text ? ProcTexts::parseInterfaces(*text) : Interfaces{};
}

std::optional<double> ProcHostStats::uptime()
{
    const std::optional<QByteArray> text = readFile(path("proc/uptime"), 256);
    return text ? ProcTexts::parseUptime(*text) : std::nullopt;
}

std::optional<HostStats::Volume> ProcHostStats::volume()
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(m_volumePath).constData(), &info) != 0)
        return std::nullopt;
    Volume volume;
    // Block counts are in f_frsize units; f_bsize stands in when that is 0.
    const std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    std::uint64_t value = 0;
    if (!__builtin_mul_overflow(std::uint64_t(info.f_blocks), unit, &value))
        volume.total = value;
    // f_bavail leaves out blocks reserved for root, so those count as used. If the total
    // overflowed it is still 0, and free is held to 0 with it.
    if (!__builtin_mul_overflow(std::uint64_t(info.f_bavail), unit, &value))
        volume.free = std::min(value, volume.total);
    return volume;
}

std::optional<double> ProcHostStats::temperature()
{
    std::optional<double> hottest;
    int looked = 0;
    const auto consider = [&](const QString &file) {
        // Counted before the read, so unreadable sensors use up the limit as well, which spans
        // both trees below.
        ++looked;
        const std::optional<QByteArray> text = readFile(file, 64);
        const std::optional<double> celsius = text ? ProcTexts::parseMilliCelsius(*text)
                                                   : std::nullopt;
        if (celsius && (!hottest || *celsius > *hottest))
            hottest = celsius;
    };
    const QDir thermal(path("sys/class/thermal"));
    for (const QString &zone : thermal.entryList({QStringLiteral("thermal_zone*")},
                                                 QDir::Dirs | QDir::System,
                                                 QDir::Name)) {
        if (looked >= MaxSensors)
            return hottest;
        consider(thermal.filePath(zone + QStringLiteral("/temp")));
    }
    const QDir hwmon(path("sys/class/hwmon"));
    for (const QString &monitor :
         hwmon.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(hwmon.filePath(monitor));
        for (const QString &input : folder.entryList({QStringLiteral("temp*_input")},
                                                     QDir::Files | QDir::System,
                                                     QDir::Name)) {
            if (looked >= MaxSensors)
                return hottest;
            consider(folder.filePath(input));
        }
    }
    return hottest;
}

int ProcHostStats::processorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure; the answer is at least 1, so it can serve as a divisor.
    return count > 0 && count < 1 << 20 ? int(count) : 1;
}
