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

void ProcessTable::refresh(ProcReader::KeptProcs &kept)
{
    kept.removeIf(
        [](const auto &entry) { return TerminalSource::watchedName(entry.value().proc.name); });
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
    // from earlier readings; shells and tools that could exec into a job are
    // read afresh now and then.
    if (!m_keptSince || now - *m_keptSince >= KeptFor) {
        const ProcReader::KeptProcs before = m_kept;
        refresh(m_kept);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!m_kept.contains(it.key()))
                m_arguments.remove(it.key());
        }
        m_keptSince = now;
    }
    m_ports.clear();
    m_known.clear();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    m_recent
        = m_clock
              ? ProcReader::list(m_root,
                                 m_uid,
                                 *m_clock,
                                 m_kept,
                                 [this, nowMs](const TerminalSource::Proc &process) {
                                     m_known.insert(process.pid, {process.started, process.name});
                                     return changesLittle(process, nowMs, [this](std::int32_t pid) {
                                         return argumentsLocked(pid);
                                     });
                                 })
              : QList<TerminalSource::Proc>();
    m_known.clear();
    for (const TerminalSource::Proc &process : std::as_const(m_recent))
        m_known.insert(process.pid, {process.started, process.name});
    // Processes that ended take their arguments with them.
    m_arguments.removeIf([this](const auto &entry) { return !m_known.contains(entry.key()); });
    m_readAt = now;
    return m_recent;
}

std::optional<QStringList> ProcessTable::arguments(std::int32_t pid)
{
    const QMutexLocker lock(&m_mutex);
    return argumentsLocked(pid);
}

std::optional<QStringList> ProcessTable::argumentsLocked(std::int32_t pid)
{
    // Only a live table's processes are known by their start.
    const auto identity = m_known.constFind(pid);
    if (m_root != QLatin1StringView("/proc") || identity == m_known.cend())
        return ProcReader::argv(pid);
    const auto known = m_arguments.constFind(pid);
    if (known != m_arguments.cend() && known->of == *identity)
        return known->words;
    std::optional<QStringList> words = ProcReader::argv(pid);
    // A young process may be caught between its fork and its exec, still
    // with its parent's words: those are kept only once it has settled.
    if (QDateTime::currentMSecsSinceEpoch() - identity->started.toMSecsSinceEpoch() >= SettledMs)
        m_arguments.insert(pid, {*identity, words});
    return words;
}

bool ProcessTable::isListening(std::int32_t pid)
{
    const QMutexLocker lock(&m_mutex);
    const std::optional<QByteArray> space = ProcReader::netNamespace(pid);
    if (!space)
        return ProcReader::isListening(pid);
    auto ports = m_ports.find(*space);
    if (ports == m_ports.end())
        ports = m_ports.insert(*space, ProcReader::listeningInodes(pid));
    return !ports->isEmpty() && ProcReader::socketInodes(pid).intersects(*ports);
}
