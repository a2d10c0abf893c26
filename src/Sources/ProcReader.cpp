/*
 * Reads process details from /proc and has ProcFiles parse the bytes. The listing walks a root
 * folder that may also be a copied tree, decides for each numbered entry whether it belongs to the
 * wanted user, and turns its stat text into a record with the help of a boot clock. The calls that
 * take only a pid always use the live /proc. A process can end between any two reads, so a failed
 * read is an ordinary result: the entry is skipped, or the caller gets none or an empty set.
 */
#include "Sources/ProcReader.h"

#include "Sources/ProcFiles.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ProcReader {

// Compares the parts as numbers, so 4.9 counts as older than 4.11. When the release cannot be read
// the answer is false, which makes the listing take the slower path through the status file.
static bool kernelAtLeast(int major, int minor)
{
    struct utsname system;
    if (::uname(&system) != 0)
        return false;
    int hasMajor = 0;
    int hasMinor = 0;
    if (std::sscanf(system.release, "%d.%d", &hasMajor, &hasMinor) != 2)
        return false;
    return hasMajor > major || (hasMajor == major && hasMinor >= minor);
}

static std::optional<QByteArray> readFile(const char *path)
{
    // Reads until a read returns nothing, because /proc files commonly report a size of 0 and
    // cannot be measured beforehand. An error midway discards what was read, so a caller never
    // gets part of a file as if it were whole.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

static std::optional<QByteArray> readFile(const QByteArray &path)
{
    return readFile(path.constData());
}

static QByteArray pidPath(std::int32_t pid, const char *file)
{
    return "/proc/" + QByteArray::number(pid) + '/' + file;
}

static std::optional<QByteArray> readLink(const QByteArray &path)
{
    char target[PATH_MAX];
    const ssize_t size = ::readlink(path.constData(), target, sizeof target);
    // readlink adds no closing NUL and cuts a long target silently. A completely filled buffer may
    // therefore hold a cut path and is refused.
    if (size <= 0 || size == sizeof target)
        return std::nullopt;
    return QByteArray(target, size);
}

static TerminalSource::Proc toProc(const ProcFiles::Stat &stat, const BootClock &clock)
{
    // Multiplying before dividing keeps the fraction of a second: 12345 ticks at 100 per second
    // give 123450 ms after boot, where dividing first would give 123000.
    const std::int64_t ms = clock.bootSeconds * 1000
                            + std::int64_t(stat.startTicks) * 1000 / clock.ticksPerSecond;
    TerminalSource::Proc proc{stat.pid,
                              stat.ppid,
                              stat.pgrp,
                              stat.ttyNr != 0,
                              stat.isStopped(),
                              QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC),
                              stat.name,
                              stat.ttyNr};
    // Exited processes are still returned by the listing, marked here, so leaving them out is up
    // to the caller.
    proc.exited = stat.isExited();
    proc.cpuSeconds = double(stat.utimeTicks + stat.stimeTicks) / double(clock.ticksPerSecond);
    return proc;
}

std::optional<BootClock> bootClock(const QString &root)
{
    const std::optional<QByteArray> stat = readFile(QFile::encodeName(root) + "/stat");
    if (!stat)
        return std::nullopt;
    const std::optional<std::int64_t> boot = ProcFiles::parseBootTime(*stat);
    if (!boot)
        return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // The tick rate later serves as a divisor, so a failed sysconf falls back to 100 and never
    // lets 0 or -1 through.
    return BootClock{*boot, ticks > 0 ? ticks : 100};
}

// The boot time of the running system does not change: it is read once.
static const std::optional<BootClock> &systemClock()
{
    static const std::optional<BootClock> clock = bootClock(QStringLiteral("/proc"));
    return clock;
}

// Picks out the process folders and the descriptor links: names such as "self", "." and ".." fail
// on their first non-digit.
static bool isNumber(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

// A stat line is a few hundred bytes: one read of a buffer that is not
// filled is the whole file, which saves the read that only finds its end.
static std::optional<QByteArray> readStat(int folder, const char *relative)
{
    const int fd = ::openat(folder, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[1024];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, got);
        // An empty read also ends the loop here, while a read of exactly 1024 bytes goes round
        // once more.
        if (got < ssize_t(sizeof buffer))
            break;
    }
    ::close(fd);
    return bytes;
}

QList<TerminalSource::Proc> list(const QString &root, std::uint32_t uid)
{
    const std::optional<BootClock> clock = bootClock(root);
    return clock ? list(root, uid, *clock) : QList<TerminalSource::Proc>();
}

QList<TerminalSource::Proc> list(const QString &root, std::uint32_t uid, const BootClock &clock)
{
    // With an empty table and no keep function nothing is reused or remembered, so every call
    // reads all stats afresh.
    KeptProcs none;
    return list(root, uid, clock, none, {});
}

QList<TerminalSource::Proc> list(const QString &root,
                                 std::uint32_t uid,
                                 const BootClock &clock,
                                 KeptProcs &kept,
                                 const std::function<bool(const TerminalSource::Proc &)> &keep)
{
    const QByteArray base = QFile::encodeName(root);
    DIR *dir = ::opendir(base.constData());
    if (!dir)
        return {};
    // The descriptor belongs to dir and is closed by closedir, so it must not be closed separately
    // or used after that.
    const int folder = ::dirfd(dir);
    // procfs gives a process's directory to its effective user, so its
    // owner tells whose it is without reading the status. Kernels before
    // 4.11 gave it to root while the process was not dumpable: there root's
    // entries still need the status. A copied tree's owners say nothing.
    struct statfs system;
    const bool ownersTell = ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
    static const bool rootMayHideUsers = !kernelAtLeast(4, 11);
    // Reuse depends on procfs giving a new process a new inode, which the files of a copied tree
    // do not promise.
    const bool keeps = ownersTell && keep;
    // Only processes met in this pass enter the new table, so those that have ended fall out when
    // it replaces the old one.
    KeptProcs next;
    QList<TerminalSource::Proc> result;
    QByteArray path;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isNumber(entry->d_name))
            continue;
        const std::int32_t pid = std::int32_t(std::strtol(entry->d_name, nullptr, 10));
        // procfs lists each folder with its inode: a process kept from the
        // last listing is known without asking for its owner again.
        if (keeps) {
            const auto known = kept.constFind(pid);
            // A pid alone could have passed to another process; the matching inode shows it is the
            // same one. The record is reused whole, so its processor time and state are those of
            // the earlier reading.
            if (known != kept.cend() && known->inode == entry->d_ino) {
                result.append(known->proc);
                next.insert(pid, *known);
                continue;
            }
        }
        // A process that ended meanwhile just drops out.
        bool ours = false;
        struct stat owner = {};
        if (ownersTell) {
            if (::fstatat(folder, entry->d_name, &owner, 0) != 0)
                continue;
            // An owner other than root settles the matter either way. Root's own entry settles it
            // only on kernels that do not hide users behind root; otherwise ours stays false and
            // the status decides.
            if (!(owner.st_uid == 0 && rootMayHideUsers)) {
                if (owner.st_uid != uid)
                    continue;
                ours = true;
            }
        }
        path = entry->d_name;
        const qsizetype stem = path.size();
        if (!ours) {
            path.append("/status");
            const std::optional<QByteArray> status = readFile(base + '/' + path);
            if (!status || ProcFiles::parseEffectiveUid(*status) != uid)
                continue;
        }
        // Cuts the shared buffer back to the pid, so "42/status" becomes "42" and then "42/stat".
        // The result is relative to the open folder, as openat expects.
        path.truncate(stem);
        path.append("/stat");
        const std::optional<QByteArray> statText = readStat(folder, path.constData());
        if (!statText)
            continue;
        const std::optional<ProcFiles::Stat> stat = ProcFiles::parseStat(*statText);
        if (!stat)
            continue;
        result.append(toProc(*stat, clock));
        // Only processes recognised by their folder's owner have an inode filled in for certain on
        // this path, and the parsed pid must agree with the folder's name, since that name is the
        // key for the next listing.
        if (ours && keeps && stat->pid == pid && keep(result.constLast()))
            next.insert(pid, Kept{std::uint64_t(owner.st_ino), result.constLast()});
    }
    ::closedir(dir);
    // On a tree that is not procfs the new table is empty, so this also clears what an earlier
    // listing kept. If the folder could not be opened, the function has already returned and the
    // old table stands.
    if (keep)
        kept = std::move(next);
    return result;
}

std::optional<ProcFiles::Stat> stat(std::int32_t pid)
{
    const std::optional<QByteArray> text = readFile(pidPath(pid, "stat"));
    return text ? ProcFiles::parseStat(*text) : std::nullopt;
}

std::optional<TerminalSource::Proc> process(std::int32_t pid)
{
    const std::optional<BootClock> &clock = systemClock();
    const std::optional<ProcFiles::Stat> read = stat(pid);
    if (!clock || !read)
        return std::nullopt;
    return toProc(*read, *clock);
}

std::optional<QStringList> argv(std::int32_t pid)
{
    const std::optional<QByteArray> bytes = readFile(pidPath(pid, "cmdline"));
    if (!bytes)
        return std::nullopt;
    return ProcFiles::parseCmdline(*bytes);
}

QSet<std::uint64_t> socketInodes(std::int32_t pid)
{
    QSet<std::uint64_t> result;
    const QByteArray folder = pidPath(pid, "fd");
    // A folder that may not be opened gives the same empty set as a process without sockets.
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return result;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isNumber(entry->d_name))
            continue;
        // A descriptor closed since the folder was read has no link left and is skipped. Links to
        // files and pipes fail in the parser, and duplicates of one socket merge in the set.
        if (const std::optional<QByteArray> target = readLink(folder + '/' + entry->d_name)) {
            if (const std::optional<std::uint64_t> inode = ProcFiles::socketInode(*target))
                result.insert(*inode);
        }
    }
    ::closedir(dir);
    return result;
}

QSet<std::uint64_t> listeningInodes(std::int32_t pid)
{
    // The process's own network namespace, so a container's ports count.
    QSet<std::uint64_t> inodes;
    for (const char *table : {"net/tcp", "net/tcp6"}) {
        // Each table counts on its own, so a system without IPv6 still reports its IPv4 listeners.
        if (const std::optional<QByteArray> rows = readFile(pidPath(pid, table)))
            inodes.unite(ProcFiles::parseListeningInodes(*rows));
    }
    return inodes;
}

std::optional<QByteArray> netNamespace(std::int32_t pid)
{
    return readLink(pidPath(pid, "ns/net"));
}

bool isListening(std::int32_t pid)
{
    const QSet<std::uint64_t> sockets = socketInodes(pid);
    // The tables cover the whole network namespace, so a listening row counts only if this process
    // holds its inode. A process without sockets is answered before the tables are read.
    return !sockets.isEmpty() && listeningInodes(pid).intersects(sockets);
}

std::optional<QString> workingFolder(std::int32_t pid)
{
    const std::optional<QByteArray> path = readLink(pidPath(pid, "cwd"));
    if (!path || !path->startsWith('/'))
        return std::nullopt;
    return QFile::decodeName(*path);
}

std::optional<QString> executable(std::int32_t pid)
{
    // realpath resolves the kernel's link and anything left in the path.
    char resolved[PATH_MAX];
    // The buffer is read only on success, as after a failure its contents are undefined. A kernel
    // thread, which has no executable to resolve, ends up here.
    if (!::realpath(pidPath(pid, "exe").constData(), resolved))
        return std::nullopt;
    return QFile::decodeName(resolved);
}

std::optional<double> cpuSeconds(std::int32_t pid)
{
    const std::optional<QByteArray> text = readFile(pidPath(pid, "stat"));
    if (!text)
        return std::nullopt;
    const std::optional<ProcFiles::Stat> stat = ProcFiles::parseStat(*text);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (!stat || ticks <= 0)
        return std::nullopt;
    // The two counters are added as ticks: 250 of user time and 50 of system time at 100 per
    // second give 3.0.
    return double(stat->utimeTicks + stat->stimeTicks) / double(ticks);
}

} // namespace ProcReader
