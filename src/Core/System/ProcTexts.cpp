/*
 * Parses kernel texts as views over the caller's bytes, copying only interface names. Small
 * helpers split lines and words and convert numbers strictly; the parse functions build on them
 * and give none, or skip the line, when a piece does not fit. Units are settled here: kibibytes
 * become bytes and millidegrees become degrees.
 */
#include "Core/System/ProcTexts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ProcTexts {

// Newline is not counted here, so nextWord() does not stop at one; callers pass single lines or a
// text whose first word is followed by a space.
static bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

static QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (isSpace(text.front()) || text.front() == '\n'))
        text = text.sliced(1);
    while (!text.isEmpty() && (isSpace(text.back()) || text.back() == '\n'))
        text.chop(1);
    return text;
}

// Takes the next whitespace-separated word off the front.
static QByteArrayView nextWord(QByteArrayView &rest)
{
    qsizetype start = 0;
    while (start < rest.size() && isSpace(rest[start]))
        ++start;
    qsizetype end = start;
    while (end < rest.size() && !isSpace(rest[end]))
        ++end;
    // An empty word means nothing was left.
    const QByteArrayView word = rest.sliced(start, end - start);
    rest = rest.sliced(end);
    return word;
}

static std::optional<std::uint64_t> number(QByteArrayView word)
{
    if (word.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    const char *end = word.data() + word.size();
    // from_chars takes no leading space or plus sign and reports overflow; the ptr test rejects
    // trailing text such as 12kB.
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Calls `line` for each line, the last one only when the text ends with it.
template<typename F>
static void eachLine(QByteArrayView text, F &&line)
{
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        // A tail without a newline, perhaps cut by a read limit, is still passed on, so callbacks
        // must deal with incomplete lines themselves.
        if (end < 0) {
            line(text);
            return;
        }
        if (!line(text.first(end)))
            return;
        text = text.sliced(end + 1);
    }
}

std::optional<HostStats::Ticks> parseCpuTicks(QByteArrayView stat)
{
    const qsizetype end = stat.indexOf('\n');
    QByteArrayView rest = end < 0 ? stat : stat.first(end);
    // The whole word is compared, so cpu0 is not taken for the sum line.
    if (nextWord(rest) != "cpu")
        return std::nullopt;
    // user nice system idle iowait irq softirq steal; the older kernels
    // write only the first four.
    std::uint64_t field[8] = {};
    int count = 0;
    for (; count < 8; ++count) {
        const QByteArrayView word = nextWord(rest);
        if (word.isEmpty())
            break;
        const std::optional<std::uint64_t> value = number(word);
        if (!value)
            return std::nullopt;
        field[count] = *value;
    }
    if (count < 4)
        return std::nullopt;
    // Idle and iowait are the only two fields not counted as busy. For 100 0 50 800 20 5 5 0 busy
    // is 160 and total 980. Later guest columns are left unread, as user and nice already include
    // them.
    const std::uint64_t busy = field[0] + field[1] + field[2] + field[5] + field[6] + field[7];
    const std::uint64_t total = busy + field[3] + field[4];
    return HostStats::Ticks{busy, total};
}

std::optional<HostStats::Memory> parseMemory(QByteArrayView meminfo)
{
    std::optional<std::uint64_t> total, available, swapTotal, swapFree;
    eachLine(meminfo, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;
        const QByteArrayView key = line.first(colon);
        // Points at the result this key fills; other keys are skipped. If a key repeats, the last
        // valid line wins.
        std::optional<std::uint64_t> *slot = key == "MemTotal"       ? &total
                                             : key == "MemAvailable" ? &available
                                             : key == "SwapTotal"    ? &swapTotal
                                             : key == "SwapFree"     ? &swapFree
                                                                     : nullptr;
        if (!slot)
            return true;
        QByteArrayView rest = line.sliced(colon + 1);
        const std::optional<std::uint64_t> value = number(nextWord(rest));
        const QByteArrayView unit = nextWord(rest);
        // Kibibytes that fit in 64 bits once multiplied.
        if (value && unit == "kB" && *value <= (std::numeric_limits<std::uint64_t>::max() >> 10))
            *slot = *value << 10;
        return true;
    });
    // Swap figures may be missing, but without these two there is no result.
    if (!total || !available || *total == 0)
        return std::nullopt;
    HostStats::Memory memory;
    memory.total = *total;
    // With 16000 kB total and 6000 kB available, used is 10,240,000 bytes. The min keeps the
    // unsigned subtraction from wrapping when available exceeds total.
    memory.used = *total - std::min(*total, *available);
    if (swapTotal && swapFree) {
        memory.swapTotal = *swapTotal;
        memory.swapUsed = *swapTotal - std::min(*swapTotal, *swapFree);
    }
    return memory;
}

HostStats::Interfaces parseInterfaces(QByteArrayView netDev)
{
    HostStats::Interfaces interfaces;
    eachLine(netDev, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true; // the two heading lines
        const QByteArrayView name = trimmed(line.first(colon));
        if (name.isEmpty() || name.startsWith("lo") || name.contains('|'))
            return true;
        QByteArrayView rest = line.sliced(colon + 1);
        // Column 0 is bytes received and column 8 bytes sent, so nine must be read.
        std::uint64_t field[9] = {};
        for (std::uint64_t &value : field) {
            const std::optional<std::uint64_t> read = number(nextWord(rest));
            if (!read)
                return true; // a cut or unknown line counts for nothing
            value = *read;
        }
        const QString key = QString::fromUtf8(name);
        // At the limit, a name already held can still be updated.
        if (!interfaces.contains(key) && interfaces.size() >= MaxInterfaces)
            return true;
        // Keeps the low 32 bits: 4294967301 becomes 5.
        interfaces.insert(key,
                          {std::uint32_t(field[0] & 0xffffffffu),
                           std::uint32_t(field[8] & 0xffffffffu)});
        return true;
    });
    return interfaces;
}

static std::optional<double> decimal(QByteArrayView word)
{
    if (word.isEmpty() || word.size() > 40)
        return std::nullopt;
    double value = 0;
    const char *end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    // from_chars also accepts inf and nan, so finiteness is tested apart.
    if (error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseUptime(QByteArrayView uptime)
{
    QByteArrayView rest = uptime;
    const std::optional<double> seconds = decimal(nextWord(rest));
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return seconds;
}

std::optional<double> parseMilliCelsius(QByteArrayView text)
{
    const QByteArrayView word = trimmed(text);
    // 20 characters hold the longest 64-bit value, sign included.
    if (word.isEmpty() || word.size() > 20)
        return std::nullopt;
    long long value = 0;
    const char *end = word.data() + word.size();
    const auto [ptr, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    // 45500 gives 45.5; both bounds below are excluded, so -40000 is rejected.
    const double celsius = double(value) / 1000.0;
    // Unwired sensors report -273 or 127 and beyond.
    if (celsius <= -40 || celsius >= 125)
        return std::nullopt;
    return celsius;
}

} // namespace ProcTexts
