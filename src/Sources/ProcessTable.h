#pragma once

#include "Sources/ProcReader.h"
#include "Sources/TerminalSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// The user's process table, read for the sources that look at processes.
// The terminal and render sources read it on the same tick of the poller,
// from threads of their own: the later one takes the earlier one's reading.
class ProcessTable final
{
public:
    static constexpr std::chrono::milliseconds SharedFor{1000};
    // How long a kept process that may exec into a job is taken from an
    // earlier reading.
    static constexpr std::chrono::milliseconds KeptFor{60000};
    // A process this young may still exec or take a terminal.
    static constexpr qint64 SettledMs = 10000;

    // The running system's table, or a /proc tree at root filtered by uid.
    ProcessTable();
    ProcessTable(const QString &root, std::uint32_t uid);

    // Empty when the table can't be read. Safe on any thread.
    QList<TerminalSource::Proc> read();
    // A process's arguments, for a process of the last reading: read once
    // per process (its pid and start) and afresh with the whole table now
    // and then, like the kept processes.
    std::optional<QStringList> arguments(std::int32_t pid);
    // Whether a process holds a socket that listens on a TCP port. Each
    // network namespace's port tables are read once per reading, and a
    // process's sockets only when its namespace listens at all.
    bool isListening(std::int32_t pid);

    // Whether nothing the sources look at can change while the process runs
    // as it does: no terminal, past its start, and neither a name they watch
    // nor, under a background job's name, arguments that make it a job.
    static bool changesLittle(
        const TerminalSource::Proc &process,
        qint64 nowMs,
        const std::function<std::optional<QStringList>(std::int32_t pid)> &arguments);

    // Drops the kept processes that may have exec'd into something a source
    // watches, so they are read again: those under a watched name, such as
    // a shell running a script. Any other is read once, when it is new.
    static void refresh(ProcReader::KeptProcs &kept);

private:
    std::optional<QStringList> argumentsLocked(std::int32_t pid);

    // What tells a process from a later one under its pid, or from itself
    // after an exec.
    struct Identity
    {
        QDateTime started;
        QString name;
        friend bool operator==(const Identity &, const Identity &) = default;
    };
    struct Arguments
    {
        Identity of;
        std::optional<QStringList> words;
    };

    const QString m_root;
    const std::uint32_t m_uid;
    QMutex m_mutex;
    std::optional<ProcReader::BootClock> m_clock;
    QList<TerminalSource::Proc> m_recent;
    std::optional<std::chrono::steady_clock::time_point> m_readAt;
    ProcReader::KeptProcs m_kept;
    std::optional<std::chrono::steady_clock::time_point> m_keptSince;
    QHash<std::int32_t, Identity> m_known;
    QHash<std::int32_t, Arguments> m_arguments;
    // Listening socket inodes by network namespace, for the last reading.
    QHash<QByteArray, QSet<std::uint64_t>> m_ports;
};
