#include "Sources/ProcessTable.h"

#include "Sources/RenderSource.h"

#include <QDateTime>

#include <unistd.h>

ProcessTable::ProcessTable()
    : ProcessTable(QStringLiteral("/proc"), ::geteuid())
{}

ProcessTable::ProcessTable(const QString &root, std::uint32_t uid)
    : m_root(root)
    , m_uid(uid)
{}

bool ProcessTable::changesLittle(const TerminalSource::Proc &process, qint64 nowMs)
{
    return !process.hasTTY && !process.stopped && !process.exited
           && nowMs - process.started.toMSecsSinceEpoch() >= SettledMs
           && !TerminalSource::watchedName(process.name) && !RenderSource::appNamed(process.name);
}

QList<TerminalSource::Proc> ProcessTable::read()
{
    const QMutexLocker lock(&m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_readAt && now - *m_readAt < SharedFor)
        return m_recent;
    // The boot time is read once: /proc/stat is long on a machine with many cores.
    if (!m_clock)
        m_clock = ProcReader::bootClock(m_root);
    // Reading every stat file is most of the poll's cost, while most
    // processes are daemons and helpers no source looks at. Those are taken
    // from earlier readings, and all are read afresh now and then, in case
    // one exec'd into something else or took a terminal.
    if (!m_keptSince || now - *m_keptSince >= KeptFor) {
        m_kept.clear();
        m_keptSince = now;
    }
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    m_recent = m_clock ? ProcReader::list(m_root,
                                          m_uid,
                                          *m_clock,
                                          m_kept,
                                          [nowMs](const TerminalSource::Proc &process) {
                                              return changesLittle(process, nowMs);
                                          })
                       : QList<TerminalSource::Proc>();
    m_readAt = now;
    return m_recent;
}
