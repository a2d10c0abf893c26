#pragma once

#include <QList>
#include <QString>

#include <optional>

// An offline table of cities with their coordinates, for finding the
// weather place without sending the typed text anywhere.
class CityTable final
{
public:
    struct City
    {
        QString name;
        double latitude = 0;
        double longitude = 0;
    };

    // tzdata's zone.tab: one principal city per time zone.
    static QString standardFile();
    static CityTable load(const QString &zoneTab);
    static CityTable parse(const QByteArray &zoneTab);

    bool isEmpty() const { return m_cities.isEmpty(); }
    // The first city whose name matches the query as plain text, ignoring
    // case: a whole-name match first, then a name that starts with it. Text
    // after a comma (a country or state) is ignored.
    std::optional<City> find(const QString &query) const;
    // The nearest city within `maxKm`.
    std::optional<City> nearest(double latitude, double longitude, double maxKm = 50) const;

private:
    QList<City> m_cities;
};
