/*
 * Turns text already read from /proc into numbers, names and sets, keeping no state between calls.
 * One private helper finds a labelled line, another splits text at blanks, and a checked
 * conversion makes a number of a word. The two helpers return views into the caller's buffer,
 * which must stay alive while they are used, but what the public functions return owns its data.
 * Where an expected line or number is absent, the single-value parsers return none, not zero.
 */
#include "Sources/ProcFiles.h"

#include "Shared/ProcStat.h"

#include <QVarLengthArray>

namespace ProcFiles {

// The signedness of T picks the parser, so a 64-bit inode is read over its full unsigned range. A
// word that is not a number gives none.
template<typename T>
static std::optional<T> number(QByteArrayView word)
{
    bool ok = false;
    if constexpr (std::is_signed_v<T>) {
        const qlonglong value = word.toLongLong(&ok);
        if (ok)
            return static_cast<T>(value);
    } else {
        const qulonglong value = word.toULongLong(&ok);
        if (ok)
            return static_cast<T>(value);
    }
    return std::nullopt;
}

// The first `count` blank-separated words of the text: the poller splits
// a line of every process each few seconds, so nothing is allocated.
template<qsizetype count>
static QVarLengthArray<QByteArrayView, count> words(QByteArrayView text)
{
    QVarLengthArray<QByteArrayView, count> result;
    qsizetype start = -1;
    // The loop takes one step past the last character, so that the end of the text closes a final
    // word just as a blank would.
    for (qsizetype i = 0; i <= text.size() && result.size() < count; ++i) {
        const bool space = i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\n';
        if (space && start >= 0) {
            result.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

std::optional<Stat> parseStat(QByteArrayView text)
{
    const std::optional<ProcStat> parsed = ProcStat::parse(
        std::string_view(text.data(), std::size_t(text.size())));
    if (!parsed)
        return std::nullopt;
    // The values are given by position, so their order must follow the fields of Stat.
    return Stat{parsed->pid,
                QString::fromStdString(parsed->name),
                parsed->state,
                parsed->ppid,
                parsed->pgrp,
                parsed->ttyNr,
                parsed->utimeTicks,
                parsed->stimeTicks,
                parsed->startTicks};
}

static std::optional<QByteArrayView> lineAfter(QByteArrayView text, QByteArrayView label)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        if (line.startsWith(label))
            return line.sliced(label.size());
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parseEffectiveUid(QByteArrayView status)
{
    const std::optional<QByteArrayView> line = lineAfter(status, "Uid:");
    if (!line)
        return std::nullopt;
    const auto ids = words<2>(*line);
    // The real id comes first and the effective id second: "1000 0 0 0" gives 0.
    if (ids.size() < 2)
        return std::nullopt;
    return number<std::uint32_t>(ids[1]);
}

std::optional<std::int64_t> parseBootTime(QByteArrayView stat)
{
    const std::optional<QByteArrayView> line = lineAfter(stat, "btime ");
    if (!line)
        return std::nullopt;
    return number<std::int64_t>(line->trimmed());
}

std::optional<QStringList> parseCmdline(QByteArrayView cmdline)
{
    if (cmdline.isEmpty())
        return std::nullopt;
    // Only one closing NUL is dropped. An empty last argument has its own NUL and so survives as
    // an empty string.
    if (cmdline.endsWith('\0'))
        cmdline.chop(1);
    QStringList result;
    qsizetype at = 0;
    while (true) {
        const qsizetype end = cmdline.indexOf('\0', at);
        if (end < 0) {
            result.append(QString::fromUtf8(cmdline.sliced(at)));
            return result;
        }
        result.append(QString::fromUtf8(cmdline.sliced(at, end - at)));
        at = end + 1;
    }
}

QSet<std::uint64_t> parseListeningInodes(QByteArrayView netTcp)
{
    QSet<std::uint64_t> result;
    qsizetype at = netTcp.indexOf('\n'); // the header
    while (at >= 0 && at < netTcp.size()) {
        qsizetype end = netTcp.indexOf('\n', at + 1);
        if (end < 0)
            end = netTcp.size();
        const auto fields = words<10>(netTcp.sliced(at + 1, end - at - 1));
        // sl, local, remote, st, tx:rx, tr:when, retrnsmt, uid, timeout, inode
        if (fields.size() >= 10 && fields[3] == "0A") {
            // Inode 0 belongs to no open socket, so such a row could never match a descriptor.
            if (const auto inode = number<std::uint64_t>(fields[9]); inode && *inode != 0)
                result.insert(*inode);
        }
        // This leaves the position on the newline itself; the next row is cut from the character
        // after it.
        at = end;
    }
    return result;
}

std::optional<std::uint64_t> socketInode(QByteArrayView linkTarget)
{
    if (!linkTarget.startsWith("socket:[") || !linkTarget.endsWith(']'))
        return std::nullopt;
    // The prefix takes 8 characters and the bracket 1: "socket:[123]" has 12, which leaves the 3
    // digits.
    return number<std::uint64_t>(linkTarget.sliced(8, linkTarget.size() - 9));
}

std::optional<QString> ttyName(std::int32_t ttyNr)
{
    const std::string name = ProcStat::ttyName(ttyNr);
    if (name.empty())
        return std::nullopt;
    return QString::fromStdString(name);
}

} // namespace ProcFiles
