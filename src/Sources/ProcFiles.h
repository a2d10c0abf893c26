#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Pure readers of the kernel's /proc texts: bytes in, values out.
namespace ProcFiles {

// The fields of /proc/<pid>/stat that the sources use.
struct Stat
{
    std::int32_t pid = 0;
    QString name; // comm, at most 15 bytes
    char state = 0;
    std::int32_t ppid = 0;
    std::int32_t pgrp = 0;
    std::int32_t ttyNr = 0; // 0 when there is no controlling terminal
    std::uint64_t utimeTicks = 0;
    std::uint64_t stimeTicks = 0;
    std::uint64_t startTicks = 0; // since boot

    bool isStopped() const { return state == 'T' || state == 't'; }
    // A zombie waits only for its parent to collect the exit status.
    bool isExited() const { return state == 'Z' || state == 'X'; }

    friend bool operator==(const Stat &, const Stat &) = default;
};

std::optional<Stat> parseStat(QByteArrayView text);
// The effective user id from the "Uid:" line of /proc/<pid>/status.
std::optional<std::uint32_t> parseEffectiveUid(QByteArrayView status);
// "btime" of /proc/stat: the boot time in seconds since 1970.
std::optional<std::int64_t> parseBootTime(QByteArrayView stat);
// The argument words of /proc/<pid>/cmdline; none for an empty file (kernel threads).
std::optional<QStringList> parseCmdline(QByteArrayView cmdline);
// Socket inodes of the rows of /proc/net/tcp or tcp6 in the listening state.
QSet<std::uint64_t> parseListeningInodes(QByteArrayView netTcp);
// "socket:[123]", the target of a descriptor link, gives 123.
std::optional<std::uint64_t> socketInode(QByteArrayView linkTarget);
// The device name of a tty_nr: "pts/3", "tty2"; none for 0 or an unknown major.
std::optional<QString> ttyName(std::int32_t ttyNr);

} // namespace ProcFiles
