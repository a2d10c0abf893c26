#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
        // Other spellings of the name, such as its English one.
        QStringList otherNames;
        // What a query may add after the name: the country's names and code,
        // the state's or province's names, a US state's two-letter code.
        QStringList areas;
        // The principal city of a time zone: among cities of one name, the
        // one a bare name most likely means.
        bool principal = false;

        friend bool operator==(const City &, const City &) = default;
    };

    CityTable() = default;
    explicit CityTable(QList<City> cities);

    // tzdata's zone.tab: one principal city per time zone.
    static QString standardFile();
    static CityTable load(const QString &zoneTab);
    static CityTable parse(const QByteArray &zoneTab);

    // The names a query may use for a country (by its ISO code and any
    // names given) and for a region of it.
    static QStringList areas(const QString &countryCode,
                             const QStringList &countryNames,
                             const QStringList &regionNames = {});

    bool isEmpty() const { return m_cities.isEmpty(); }
    qsizetype size() const { return m_cities.size(); }
    // The city a typed text means, matched as plain text ignoring case and
    // accents: "Paris", "Paris, France", "Austin, Texas, US", "Austin TX".
    // A whole name beats the start of one, a principal city the others.
    std::optional<City> find(const QString &query) const;
    // The nearest city within `maxKm`.
    std::optional<City> nearest(double latitude, double longitude, double maxKm = 50) const;

private:
    std::optional<City> match(const QString &name, const QStringList &areas) const;

    QList<City> m_cities;
    // Folded names and areas, parallel to m_cities.
    QList<QStringList> m_names;
    QList<QStringList> m_areas;
};
