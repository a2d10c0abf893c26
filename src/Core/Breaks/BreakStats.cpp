/*
 * Keeps a per-day record of breaks and screen time, turns it into JSON and back, and derives a
 * streak, a week and a day's score from it. record and addScreenTime change the moment's day in
 * memory, so a caller has to save afterwards. retainRecentDays runs after decoding and whenever a
 * day is added, because the lookups count on ascending days without duplicates. Day keys are
 * zero-padded, so comparing the strings compares the dates.
 */
#include "Core/Breaks/BreakStats.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

static std::optional<int> wholeCount(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // JSON numbers are doubles, so 3 passes while 2.5, -1 and values above the int range are
    // refused. The test comes before the cast because casting an out-of-range double to int is
    // undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

static std::optional<double> seconds(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

static std::optional<BreakDay> decodeDay(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !o.value(u"day").isString())
        return std::nullopt;
    const auto screen = seconds(o.value(u"screen"));
    const auto longest = seconds(o.value(u"longest"));
    const auto taken = wholeCount(o.value(u"taken"));
    const auto skipped = wholeCount(o.value(u"skipped"));
    // A missing field reads as undefined and fails its check, so one bad field drops the whole
    // day.
    if (!screen || !longest || !taken || !skipped)
        return std::nullopt;
    return BreakDay{o.value(u"day").toString(), *screen, *taken, *skipped, *longest};
}

BreakStats::Decoded BreakStats::decode(const QByteArray &json)
{
    Decoded result;
    // Empty input is an empty record, not a lossy one, so read makes no copy of it.
    if (json.isEmpty())
        return result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result.lossy = true;
        return result;
    }
    const QJsonObject root = doc.object();
    if (!root.value(u"days").isArray())
        result.lossy = true;
    for (const QJsonValue &value : root.value(u"days").toArray()) {
        if (const auto day = decodeDay(value))
            result.stats.days.append(*day);
        else
            result.lossy = true;
    }
    const QJsonValue margins = root.value(u"earlierMargins");
    if (!margins.isUndefined() && !margins.isObject())
        result.lossy = true;
    const QJsonObject marginObject = margins.toObject();
    for (auto it = marginObject.begin(); it != marginObject.end(); ++it) {
        const QJsonValue v = it.value();
        const double d = v.toDouble();
        if (v.isDouble() && std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e9)
            result.stats.earlierMargins.insert(it.key(), int(d));
        else
            result.lossy = true;
    }
    // Stored days may be unordered, repeated or more than KeptDays; this restores what the lookups
    // need.
    result.stats.retainRecentDays();
    return result;
}

QByteArray BreakStats::encode() const
{
    QJsonArray dayArray;
    for (const BreakDay &d : days) {
        dayArray.append(QJsonObject{{u"day"_qs, d.day},
                                    {u"screen"_qs, d.screen},
                                    {u"taken"_qs, d.taken},
                                    {u"skipped"_qs, d.skipped},
                                    {u"longest"_qs, d.longest}});
    }
    QJsonObject margins;
    for (auto it = earlierMargins.begin(); it != earlierMargins.end(); ++it)
        margins.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{u"days"_qs, dayArray}, {u"earlierMargins"_qs, margins}})
        .toJson(QJsonDocument::Compact);
}

BreakStats BreakStats::read(Defaults &defaults)
{
    const std::optional<QByteArray> stored = defaults.storedData(BreakSettings::Stats);
    if (!stored)
        return {};
    Decoded decoded = decode(*stored);
    if (decoded.lossy && !defaults.storedData(BreakSettings::StatsUnreadable))
        defaults.setData(BreakSettings::StatsUnreadable, *stored);
    return decoded.stats;
}

void BreakStats::save(Defaults &defaults) const
{
    defaults.setData(BreakSettings::Stats, encode());
}

QString BreakStats::key(const QDate &date)
{
    if (!date.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

qsizetype BreakStats::indexOf(const QString &key) const
{
    for (qsizetype i = days.size() - 1; i >= 0; --i) {
        if (days.at(i).day == key)
            return i;
    }
    return -1;
}

BreakDay BreakStats::day(const QDateTime &moment) const
{
    const QString k = key(moment);
    const qsizetype i = indexOf(k);
    return i >= 0 ? days.at(i) : BreakDay{k};
}

QList<BreakStats::Dated> BreakStats::week(const QDateTime &ending) const
{
    QList<Dated> result;
    for (int n = -6; n <= 0; ++n) {
        const QDateTime date = ending.addDays(n);
        if (date.isValid())
            result.append({date, day(date)});
    }
    return result;
}

int BreakStats::streak(const QDateTime &today) const
{
    const QString t = key(today);
    int count = 0;
    // Walks back from the newest day. Today does not end the streak while it falls short, and days
    // without breaks are passed over. An earlier day with breaks that fails the rule ends the
    // count at once, before the margins are looked at: 3 taken and 1 skipped count, 2 and 1 end
    // it.
    for (qsizetype i = days.size() - 1; i >= 0; --i) {
        const BreakDay &d = days.at(i);
        if (d.day > t)
            continue;
        if (d.keepsRule())
            ++count;
        else if (d.day == t || !d.hasBreaks())
            continue;
        else
            return count;
    }
    // A negative margin marks a day that failed the rule, so margins dated after the newest
    // negative one add to the count: -1, 2, 0 in date order add two.
    QString newestNegative;
    for (auto it = earlierMargins.begin(); it != earlierMargins.end(); ++it) {
        if (it.key() < t && it.value() < 0)
            newestNegative = std::max(newestNegative, it.key());
    }
    for (auto it = earlierMargins.begin(); it != earlierMargins.end(); ++it) {
        if (it.key() > newestNegative && it.key() <= t && it.value() >= 0)
            ++count;
    }
    return count;
}

void BreakStats::record(bool taken, const QDateTime &moment)
{
    const QString k = key(moment);
    const qsizetype i = indexOf(k);
    if (i >= 0) {
        BreakDay &d = days[i];
        (taken ? d.taken : d.skipped) += 1;
        return;
    }
    // The new day may belong before others, or be older than those kept and go straight into the
    // margins; retainRecentDays settles that.
    days.append(BreakDay{k, 0, taken ? 1 : 0, taken ? 0 : 1, 0});
    retainRecentDays();
}

void BreakStats::addScreenTime(double seconds, double session, const QDateTime &moment)
{
    const QString k = key(moment);
    const qsizetype i = indexOf(k);
    if (i >= 0) {
        BreakDay &d = days[i];
        d.screen += seconds;
        d.longest = std::max(d.longest, session);
        return;
    }
    days.append(BreakDay{k, seconds, 0, 0, std::max(session, 0.0)});
    retainRecentDays();
}

void BreakStats::retainRecentDays()
{
    QMap<QString, BreakDay> byKey;
    // The map sorts by key, and of two entries with the same key the later replaces the earlier
    // whole; nothing is summed.
    for (const BreakDay &d : std::as_const(days))
        byKey.insert(d.day, d);
    days = byKey.values();
    const qsizetype extra = days.size() - KeptDays;
    if (extra <= 0)
        return;
    for (qsizetype i = 0; i < extra; ++i) {
        const BreakDay &d = days.at(i);
        // 5 taken and 1 skipped leave a margin of 2; 2 and 1 leave -1. Adding keeps what an
        // earlier fold stored under the same key.
        if (d.hasBreaks())
            earlierMargins[d.day] += d.taken - 3 * d.skipped;
    }
    days.remove(0, extra);
}

std::optional<int> BreakDay::balance(double every) const
{
    // The negated test refuses NaN as well as zero, which would be divided by below.
    if (screen < 60 || !(every > 0))
        return std::nullopt;
    const double share = hasBreaks() ? double(taken) / double(taken + skipped) : 1.0;
    // over is 0 up to 1.5 times every and reaches 1 at 4 times. With every 1200, longest 3300, 3
    // taken and 1 skipped, over is 1500 / 3000 = 0.5 and share 0.75, so the score is (0.3 + 0.3) *
    // 100 = 60.
    const double over = std::max(0.0, longest - 1.5 * every) / (2.5 * every);
    const double sessionScore = 1.0 - std::min(1.0, over);
    const double score = (0.4 * share + 0.6 * sessionScore) * 100.0;
    if (!std::isfinite(score))
        return std::nullopt;
    return int(std::round(score));
}

QString screenTimeText(double seconds)
{
    // Clamped before the cast, which is undefined for a double beyond qint64. Minutes are cut, not
    // rounded: 3599 seconds give "59m", 3900 give "1h 05m".
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e12) : 0.0;
    const qint64 minutes = qint64(clamped / 60.0);
    if (minutes < 60)
        return QString::number(minutes) + u'm';
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
