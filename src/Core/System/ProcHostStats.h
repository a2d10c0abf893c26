#pragma once

#include "Core/System/HostStats.h"

#include <QByteArray>
#include <QString>

// The figures from /proc, /sys and the start-up volume. Every path lies under
// `root`, so tests read recorded trees; the volume is asked at `volumePath`.
class ProcHostStats final : public HostStats
{
public:
    // Files larger than this are read only this far (hundreds of interfaces
    // fit easily).
    static constexpr qsizetype MaxFileBytes = 256 * 1024;
    // Temperature sensors looked at, at most.
    static constexpr int MaxSensors = 64;

    explicit ProcHostStats(QString root = QStringLiteral("/"),
                           QString volumePath = QStringLiteral("/"));

    std::optional<Ticks> cpuTicks() override;
    std::optional<Memory> memory() override;
    Interfaces interfaceBytes() override;
    std::optional<double> uptime() override;
    std::optional<Volume> volume() override;
    std::optional<double> temperature() override;
    int processorCount() override;

    // The file's bytes up to `limit`; none when it cannot be read.
    static std::optional<QByteArray> readFile(const QString &path, qsizetype limit = MaxFileBytes);

private:
    QString path(const char *relative) const;

    QString m_root;
    QString m_volumePath;
};
