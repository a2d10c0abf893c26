#pragma once

#include "Core/Jobs/Job.h"
#include "Sources/ProcFiles.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class Defaults;
class ProcessTable;

// The user's long terminal commands, read from the process table. Nothing is
// kept between reads.
namespace TerminalSource {

// One process of the current user.
struct Proc
{
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::int32_t pgid = 0;
    bool hasTTY = false;
    bool stopped = false;
    QDateTime started;
    QString name;          // the kernel's short name
    std::int32_t tty = 0;  // the terminal's device number, 0 when none
    bool exited = false;   // a zombie: it ran to its end
    double cpuSeconds = 0; // user plus system

    friend bool operator==(const Proc &, const Proc &) = default;
};

struct Reading
{
    QList<Job> jobs;
    QSet<QString> alive; // the id of every process read, job or not
};

struct Options
{
    QStringList rest;
    QList<QPair<QString, QString>> pairs; // name, value

    bool enabled(const QStringList &names) const;
    bool hasValue(const QString &name) const;
};

enum class OptionKind { TakesValue, Switch, Unknown };

// What a read asks of the system besides the table; tests hand in their own.
struct Lookups
{
    std::function<std::optional<QStringList>(std::int32_t pid)> arguments;
    std::function<bool(std::int32_t pid)> listening;
    // Any user's process, to walk ancestors outside the table.
    std::function<std::optional<Proc>(std::int32_t pid)> process;
    std::function<std::optional<QString>(std::int32_t pid)> workingFolder;
    // Canonical path of the process's executable.
    std::function<std::optional<QString>(std::int32_t pid)> executable;
    std::function<std::optional<std::uint64_t>(const QString &ttyName)> ttyInode;

    static Lookups system();
};

inline constexpr double DefaultThresholdSeconds = 30;

// The processes of a /proc tree at root, filtered by the effective user id,
// in /proc order; empty when it can't be read.
QList<Proc> list(const QString &root, std::uint32_t uid);
std::optional<QStringList> argv(std::int32_t pid);
bool isListening(std::int32_t pid);

QString id(const Proc &process);

// Of the ids "cmd:<pid>:<start ticks>" that the command-line tool gives a
// shell's status or a run command, those whose process has ended: its pid
// is free, taken by a later process, or a zombie's. Other ids never end here.
QStringList endedCommands(
    const QStringList &ids,
    const std::function<std::optional<ProcFiles::Stat>(std::int32_t pid)> &stat);
QList<Proc> candidates(const QList<Proc> &procs, const QDateTime &now, double thresholdSeconds);
std::optional<QString> title(const QStringList &argv, bool background);
QString displayTitle(const QStringList &head, const QStringList &args);
Options parseOptions(const QStringList &words,
                     bool interspersed,
                     const std::function<OptionKind(const QString &name)> &kind);
Options afterOptions(const QStringList &args,
                     const QStringList &values,
                     const QStringList &switches);
std::optional<QString> toolTitle(const QString &tool, const QStringList &args, bool background);
bool eligible(const QString &name, const QStringList &rest, bool background);
// Whether a process's kernel name alone makes it worth a look without a
// terminal: a background job's or a "velmarch run".
bool watchedName(const QString &name);

Reading read(const QList<Proc> &procs,
             const QDateTime &now,
             double thresholdSeconds,
             const Lookups &lookups);
// The table's processes read with the standard lookups.
Reading read(ProcessTable &table, const QDateTime &now, double thresholdSeconds);
// "terminalThreshold" when positive, else 30 seconds.
double threshold(const Defaults &defaults);

} // namespace TerminalSource
