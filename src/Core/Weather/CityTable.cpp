#include "Core/Weather/CityTable.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

QString CityTable::standardFile()
{
    return u"/usr/share/zoneinfo/zone.tab"_qs;
}

CityTable CityTable::load(const QString &zoneTab)
{
    QFile file(zoneTab);
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

// ISO 6709 degrees: ±DDMM[SS] or ±DDDMM[SS].
static std::optional<double> degrees(QStringView text, int degreeDigits)
{
    if (text.size() != 1 + degreeDigits + 2 && text.size() != 1 + degreeDigits + 4)
        return std::nullopt;
    const double sign = text.front() == u'-' ? -1 : text.front() == u'+' ? 1 : 0;
    if (sign == 0)
        return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = true;
    const double d = text.mid(1, degreeDigits).toInt(&ok1);
    const double m = text.mid(1 + degreeDigits, 2).toInt(&ok2);
    double s = 0;
    if (text.size() == 1 + degreeDigits + 4)
        s = text.mid(3 + degreeDigits, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return std::nullopt;
    return sign * (d + m / 60 + s / 3600);
}

CityTable CityTable::parse(const QByteArray &zoneTab)
{
    CityTable table;
    for (const QByteArray &raw : zoneTab.split('\n')) {
        if (raw.startsWith('#'))
            continue;
        const QList<QByteArray> fields = raw.split('\t');
        if (fields.size() < 3)
            continue;
        const QString coordinates = QString::fromLatin1(fields.at(1));
        const qsizetype split = coordinates.indexOf(QRegularExpression(u"[+-]"_qs), 1);
        if (split < 0)
            continue;
        const auto latitude = degrees(QStringView(coordinates).left(split), 2);
        const auto longitude = degrees(QStringView(coordinates).mid(split), 3);
        const QString zone = QString::fromUtf8(fields.at(2)).trimmed();
        const QString name = zone.section(u'/', -1).replace(u'_', u' ');
        if (!latitude || !longitude || name.isEmpty())
            continue;
        table.m_cities.append({name, *latitude, *longitude});
    }
    return table;
}

std::optional<CityTable::City> CityTable::find(const QString &query) const
{
    const QString name = query.section(u',', 0, 0).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const City &city : m_cities)
        if (city.name.compare(name, Qt::CaseInsensitive) == 0)
            return city;
    for (const City &city : m_cities)
        if (city.name.startsWith(name, Qt::CaseInsensitive))
            return city;
    return std::nullopt;
}

std::optional<CityTable::City> CityTable::nearest(double latitude,
                                                  double longitude,
                                                  double maxKm) const
{
    constexpr double Radius = 6371.0;
    const auto radians = [](double d) { return d * M_PI / 180; };
    std::optional<City> best;
    double bestKm = maxKm;
    for (const City &city : m_cities) {
        const double dLat = radians(city.latitude - latitude);
        const double dLon = radians(city.longitude - longitude);
        const double a = std::pow(std::sin(dLat / 2), 2)
                         + std::cos(radians(latitude)) * std::cos(radians(city.latitude))
                               * std::pow(std::sin(dLon / 2), 2);
        const double km = 2 * Radius * std::asin(std::min(1.0, std::sqrt(a)));
        if (km <= bestKm) {
            bestKm = km;
            best = city;
        }
    }
    return best;
}
