#pragma once

#include "Core/System/HostStats.h"

#include <QByteArrayView>

#include <optional>

// Pure readers of the kernel's statistics texts: bytes in, values out. Any
// text that is cut short or laid out differently gives none, never a guess.
namespace ProcTexts {

// Interfaces beyond this many are left out of the rates.
inline constexpr int MaxInterfaces = 512;

// The first "cpu" line of /proc/stat.
std::optional<HostStats::Ticks> parseCpuTicks(QByteArrayView stat);
// /proc/meminfo: used is total less what the kernel can hand out again.
std::optional<HostStats::Memory> parseMemory(QByteArrayView meminfo);
// /proc/net/dev, loopback left out.
HostStats::Interfaces parseInterfaces(QByteArrayView netDev);
// The first field of /proc/uptime.
std::optional<double> parseUptime(QByteArrayView uptime);
// A sysfs temperature in millidegrees; none outside what a sensor can mean.
std::optional<double> parseMilliCelsius(QByteArrayView text);

} // namespace ProcTexts
