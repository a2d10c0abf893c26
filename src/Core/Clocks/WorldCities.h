#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// The world's time-zone cities, for adding a city to the world clocks.
struct WorldCities
{
    // Zone ids with a "/" whose text (with "_" read as a space) contains the
    // query; those whose city part begins with it come first.
    static QStringList search(const QString &query, const QStringList &excluding, int limit);
    // The same over a given list of ids, in their order.
    static QStringList search(const QString &query,
                              const QStringList &excluding,
                              int limit,
                              const QList<QByteArray> &ids);
    // The zone of a stored id, only when the id names a zone file of the
    // system's zoneinfo: a zone built from any other text may open a file by
    // that path. Ids the available list leaves out (Etc/UTC, US/Eastern) count.
    static std::optional<QTimeZone> zone(const QString &id);
    // Whether the id is a relative path to a regular file inside the folder,
    // links included only when they stay inside it.
    static bool isZoneFile(const QString &id, const QString &folder);
    // The part after the last "/", with "_" read as a space.
    static QString cityName(const QString &id);
};
