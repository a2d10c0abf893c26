/*
 * Finds time zones by city name and turns stored ids into zones. Searching works on id texts
 * alone, while a lookup first checks that the id names a real zone file, then builds the zone and
 * remembers the answer under a lock.
 */
#include "Core/Clocks/WorldCities.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

static const QString s_zoneInfo = QStringLiteral("/usr/share/zoneinfo");

QStringList WorldCities::search(const QString &query, const QStringList &excluding, int limit)
{
    return search(query, excluding, limit, QTimeZone::availableTimeZoneIds());
}

QStringList WorldCities::search(const QString &query,
                                const QStringList &excluding,
                                int limit,
                                const QList<QByteArray> &ids)
{
    const QString needle = query.trimmed();
    // An empty needle is contained in every text and would match the whole list.
    if (needle.isEmpty() || limit <= 0)
        return {};

    QStringList kept;
    for (const QByteArray &raw : ids) {
        const QString id = QString::fromUtf8(raw);
        if (!id.contains(u'/') || excluding.contains(id))
            continue;
        // The match runs on a copy, so "new york" finds America/New_York and the id itself is
        // returned unchanged.
        if (QString(id).replace(u'_', u' ').contains(needle, Qt::CaseInsensitive))
            kept.append(id);
    }
    // Each half keeps its order. For "ber", Europe/Berlin goes ahead of Australia/Canberra.
    // Cutting to the limit comes afterwards, so a late city match is not lost.
    std::stable_partition(kept.begin(), kept.end(), [&](const QString &id) {
        return cityName(id).startsWith(needle, Qt::CaseInsensitive);
    });
    return kept.mid(0, limit);
}

std::optional<QTimeZone> WorldCities::zone(const QString &id)
{
    // Asked at every paint of the world clocks; the zone files do not change
    // while we run, so each id's file is looked at once.
    static QMutex s_lock;
    static QHash<QString, std::optional<QTimeZone>> s_known;
    const QMutexLocker locker(&s_lock);
    if (const auto known = s_known.constFind(id); known != s_known.cend())
        return *known;
    // A refused id is remembered as an empty result, so it is not checked again on the next paint
    // either.
    std::optional<QTimeZone> found;
    if (isZoneFile(id, s_zoneInfo)) {
        const QTimeZone zone(id.toUtf8());
        if (zone.isValid())
            found = zone;
    }
    // Ids come from the user's list and the city search: a few hundred.
    if (s_known.size() >= 4096)
        s_known.clear();
    s_known.insert(id, found);
    return found;
}

bool WorldCities::isZoneFile(const QString &id, const QString &folder)
{
    // Dots and empty parts are not allowed, so "../x", "/x" and "a//b" fail before the disk is
    // touched.
    static const QRegularExpression s_idText(
        QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    if (!s_idText.match(id).hasMatch())
        return false;
    const QFileInfo file(folder + u'/' + id);
    if (!file.isFile())
        return false;
    // Both sides are resolved because the folder may itself be a link. The added slash keeps a
    // sibling such as "zoneinfo-old" out, and an empty root would otherwise let every absolute
    // path match.
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && file.canonicalFilePath().startsWith(root + u'/');
}

QString WorldCities::cityName(const QString &id)
{
    return id.mid(id.lastIndexOf(u'/') + 1).replace(u'_', u' ');
}
