#pragma once

#include "Sources/ProcFiles.h"
#include "Sources/TerminalSource.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The thin I/O over /proc: each call reads a few files and hands the bytes
// to ProcFiles. Safe on any thread.
namespace ProcReader {

// What turns a process's start in clock ticks after boot into a moment.
struct BootClock
{
    std::int64_t bootSeconds = 0;
    long ticksPerSecond = 100;

    friend bool operator==(const BootClock &, const BootClock &) = default;
};

// From the "stat" file under root; none when it cannot be read.
std::optional<BootClock> bootClock(const QString &root);
// The processes of the effective user uid in the /proc tree at root.
QList<TerminalSource::Proc> list(const QString &root, std::uint32_t uid, const BootClock &clock);
QList<TerminalSource::Proc> list(const QString &root, std::uint32_t uid);

// A process one listing hands to the next, with the inode of its /proc
// folder: procfs gives a new process under the same pid a new inode.
struct Kept
{
    std::uint64_t inode = 0;
    TerminalSource::Proc proc;
};
using KeptProcs = QHash<std::int32_t, Kept>;
// As list, but a process kept from the last listing is taken as it was,
// without reading its stat again; of the processes read, those for which
// keep holds are kept for the next. Only a live procfs keeps anything.
QList<TerminalSource::Proc> list(const QString &root,
                                 std::uint32_t uid,
                                 const BootClock &clock,
                                 KeptProcs &kept,
                                 const std::function<bool(const TerminalSource::Proc &)> &keep);
// Any user's process, when its stat can be read.
std::optional<TerminalSource::Proc> process(std::int32_t pid);
std::optional<ProcFiles::Stat> stat(std::int32_t pid);
std::optional<QStringList> argv(std::int32_t pid);
bool isListening(std::int32_t pid);
// The link naming a process's network namespace, such as "net:[4026531840]".
std::optional<QByteArray> netNamespace(std::int32_t pid);
// The inodes of the TCP sockets that listen in a process's network namespace.
QSet<std::uint64_t> listeningInodes(std::int32_t pid);
// The inodes of the sockets a process holds open.
QSet<std::uint64_t> socketInodes(std::int32_t pid);
std::optional<QString> workingFolder(std::int32_t pid);
std::optional<QString> executable(std::int32_t pid);
// User plus system processor time.
std::optional<double> cpuSeconds(std::int32_t pid);

} // namespace ProcReader
