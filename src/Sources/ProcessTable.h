#pragma once

#include "Sources/ProcReader.h"
#include "Sources/TerminalSource.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// The user's process table, read for the sources that look at processes.
// The terminal and render sources read it on the same tick of the poller,
// from threads of their own: the later one takes the earlier one's reading.
class ProcessTable final
{
public:
    static constexpr std::chrono::milliseconds SharedFor{1000};

    // The running system's table, or a /proc tree at root filtered by uid.
    ProcessTable();
    ProcessTable(const QString &root, std::uint32_t uid);

    // Empty when the table can't be read. Safe on any thread.
    QList<TerminalSource::Proc> read();

private:
    const QString m_root;
    const std::uint32_t m_uid;
    QMutex m_mutex;
    std::optional<ProcReader::BootClock> m_clock;
    QList<TerminalSource::Proc> m_recent;
    std::optional<std::chrono::steady_clock::time_point> m_readAt;
};
