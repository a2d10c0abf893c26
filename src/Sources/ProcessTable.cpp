#include "Sources/ProcessTable.h"

#include <unistd.h>

ProcessTable::ProcessTable()
    : ProcessTable(QStringLiteral("/proc"), ::geteuid())
{}

ProcessTable::ProcessTable(const QString &root, std::uint32_t uid)
    : m_root(root)
    , m_uid(uid)
{}

QList<TerminalSource::Proc> ProcessTable::read()
{
    const QMutexLocker lock(&m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_readAt && now - *m_readAt < SharedFor)
        return m_recent;
    // The boot time is read once: /proc/stat is long on a machine with many cores.
    if (!m_clock)
        m_clock = ProcReader::bootClock(m_root);
    m_recent = m_clock ? ProcReader::list(m_root, m_uid, *m_clock) : QList<TerminalSource::Proc>();
    m_readAt = now;
    return m_recent;
}
