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
    // The zone of a stored id, only when the system knows that id: a zone
    // built from any other text may open a file by that path.
    static std::optional<QTimeZone> zone(const QString &id);
    // The part after the last "/", with "_" read as a space.
    static QString cityName(const QString &id);
};
