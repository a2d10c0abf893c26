#include "Core/Clocks/WorldCities.h"

#include <algorithm>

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
    if (needle.isEmpty() || limit <= 0)
        return {};

    QStringList kept;
    for (const QByteArray &raw : ids) {
        const QString id = QString::fromUtf8(raw);
        if (!id.contains(u'/') || excluding.contains(id))
            continue;
        if (QString(id).replace(u'_', u' ').contains(needle, Qt::CaseInsensitive))
            kept.append(id);
    }
    std::stable_partition(kept.begin(), kept.end(), [&](const QString &id) {
        return cityName(id).startsWith(needle, Qt::CaseInsensitive);
    });
    return kept.mid(0, limit);
}

std::optional<QTimeZone> WorldCities::zone(const QString &id)
{
    const QByteArray bytes = id.toUtf8();
    if (bytes.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(bytes))
        return std::nullopt;
    const QTimeZone zone(bytes);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

QString WorldCities::cityName(const QString &id)
{
    return id.mid(id.lastIndexOf(u'/') + 1).replace(u'_', u' ');
}
