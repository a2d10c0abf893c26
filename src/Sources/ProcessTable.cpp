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

bool ProcessTable::changesLittle(
    const TerminalSource::Proc &process,
    qint64 nowMs,
    const std::function<std::optional<QStringList>(std::int32_t pid)> &arguments)
{
    if (process.hasTTY || process.stopped || process.exited
        || nowMs - process.started.toMSecsSinceEpoch() < SettledMs
        || RenderSource::appNamed(process.name) || process.name == QLatin1StringView("velmarch"))
        return false;
    if (!TerminalSource::watchedName(process.name))
        return true;
    // Most shells without a terminal run scripts that are no job: their
    // arguments do not change unless they exec, which renames them.
    const std::optional<QStringList> words = arguments(process.pid);
    return words && !TerminalSource::title(*words, true);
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
    m_recent = m_clock
                   ? ProcReader::list(m_root,
                                      m_uid,
                                      *m_clock,
                                      m_kept,
                                      [nowMs](const TerminalSource::Proc &process) {
                                          return changesLittle(process, nowMs, &ProcReader::argv);
                                      })
                   : QList<TerminalSource::Proc>();
    m_readAt = now;
    return m_recent;
}
