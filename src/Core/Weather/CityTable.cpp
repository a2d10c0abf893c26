/*
 * Builds a searchable list of cities from zone.tab text or from a ready list, and answers searches
 * by name and by position. Loading reads the file, parsing turns each usable line into a city, and
 * the constructor prepares folded copies of the names and areas. A typed query is split into a
 * name and areas, folded in the same way and compared with those copies, so both sides must go
 * through the same folding. Unusable lines are skipped, and a file that cannot be read gives an
 * empty table.
 */
#include "Core/Weather/CityTable.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Lower case, without accents or repeated spaces: "São  Paulo" → "sao paulo".
QString folded(const QString &text)
{
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    out.reserve(decomposed.size());
    // Decomposition turns é into a plain e and a separate accent mark; dropping the nonspacing
    // marks leaves the bare letter.
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded().simplified();
}

QStringList foldedAll(const QStringList &texts)
{
    QStringList out;
    // Empty results are dropped, so an area made only of spaces adds no condition to a search, and
    // spellings that fold alike are kept once.
    for (const QString &text : texts)
        if (const QString f = folded(text); !f.isEmpty() && !out.contains(f))
            out += f;
    return out;
}

struct State
{
    const char *code;
    const char *name;
};

constexpr State UsStates[] = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
};

} // namespace

// Index i means the same city in all three lists. The cities must not be changed or reordered
// later without rebuilding the other two.
CityTable::CityTable(QList<City> cities)
    : m_cities(std::move(cities))
{
    m_names.reserve(m_cities.size());
    m_areas.reserve(m_cities.size());
    for (const City &city : std::as_const(m_cities)) {
        m_names.append(foldedAll(QStringList{city.name} + city.otherNames));
        m_areas.append(foldedAll(city.areas));
    }
}

// For code US and region Texas the list holds Texas, US, the country's names and TX. Codes are
// compared as written, so they must come in upper case for the extra names to be added.
QStringList CityTable::areas(const QString &countryCode,
                             const QStringList &countryNames,
                             const QStringList &regionNames)
{
    QStringList out = countryNames + regionNames;
    if (!countryCode.isEmpty()) {
        out += countryCode;
        const QLocale::Territory territory = QLocale::codeToTerritory(countryCode);
        if (territory != QLocale::AnyTerritory)
            out += QLocale::territoryToString(territory);
    }
    // The short forms people type for the two countries that have them.
    if (countryCode == u"US")
        out += {u"USA"_qs, u"United States of America"_qs};
    if (countryCode == u"GB")
        out += {u"UK"_qs, u"United Kingdom"_qs};
    if (countryCode == u"US")
        for (const State &state : UsStates)
            for (const QString &region : regionNames)
                if (region.compare(QLatin1String(state.name), Qt::CaseInsensitive) == 0)
                    out += QLatin1String(state.code);
    return out;
}

QString CityTable::standardFile()
{
    return u"/usr/share/zoneinfo/zone.tab"_qs;
}

CityTable CityTable::load(const QString &zoneTab)
{
    QFile file(zoneTab);
    // The size limit of 1 MiB is tested before reading, so a wrong path cannot pull a huge file
    // into memory.
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

// ISO 6709 degrees: ±DDMM[SS] or ±DDDMM[SS].
static std::optional<double> degrees(QStringView text, int degreeDigits)
{
    // With two degree digits the text is 5 or 7 characters long, with three it is 6 or 8: the
    // sign, the degrees, the minutes and perhaps the seconds.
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
    // The sign goes on the whole sum, so -3352 is -(33 + 52/60), about -33.87, and not -33 +
    // 52/60.
    return sign * (d + m / 60 + s / 3600);
}

CityTable CityTable::parse(const QByteArray &zoneTab)
{
    QList<City> cities;
    for (const QByteArray &raw : zoneTab.split('\n')) {
        if (raw.startsWith('#'))
            continue;
        const QList<QByteArray> fields = raw.split('\t');
        if (fields.size() < 3)
            continue;
        const QString coordinates = QString::fromLatin1(fields.at(1));
        // The search starts at 1 to pass the latitude's own sign. In +4852+00220 it stops at index
        // 5, giving 48.87 and 2.33 degrees.
        const qsizetype split = coordinates.indexOf(QRegularExpression(u"[+-]"_qs), 1);
        if (split < 0)
            continue;
        const auto latitude = degrees(QStringView(coordinates).left(split), 2);
        const auto longitude = degrees(QStringView(coordinates).mid(split), 3);
        const QString zone = QString::fromUtf8(fields.at(2)).trimmed();
        // Only the last part of the zone names the city: America/Argentina/Buenos_Aires becomes
        // Buenos Aires.
        const QString name = zone.section(u'/', -1).replace(u'_', u' ');
        if (!latitude || !longitude || name.isEmpty())
            continue;
        const QString country = QString::fromLatin1(fields.at(0)).trimmed();
        cities.append({name, *latitude, *longitude, {}, areas(country, {}), true});
    }
    return CityTable(std::move(cities));
}

std::optional<CityTable::City> CityTable::find(const QString &query) const
{
    QStringList parts = query.split(u',');
    for (QString &part : parts)
        part = part.trimmed();
    // Stray commas leave empty parts, so "Paris," is searched like "Paris".
    parts.removeAll(QString());
    if (parts.isEmpty())
        return std::nullopt;
    // With commas the user has said where the name ends, so there is no second guess at the split.
    if (parts.size() > 1)
        return match(parts.first(), parts.mid(1));
    // The whole text is tried first, so "New York" is found as a name before York could be taken
    // for an area.
    if (auto city = match(parts.first(), {}))
        return city;
    // "Austin TX", "Paris Texas", "Portland New Hampshire": the last one or
    // two words may name the area.
    const QStringList words = parts.first().split(u' ', Qt::SkipEmptyParts);
    // At least one word must stay for the name. "Portland New Hampshire" fails with k = 1, as
    // Hampshire is no area of it, and is found with k = 2.
    for (qsizetype k = 1; k <= 2 && k < words.size(); ++k) {
        const QString name = words.first(words.size() - k).join(u' ');
        if (auto city = match(name, {words.last(k).join(u' ')}))
            return city;
    }
    return std::nullopt;
}

std::optional<CityTable::City> CityTable::match(const QString &name, const QStringList &areas) const
{
    const QString wanted = folded(name);
    const QStringList wantedAreas = foldedAll(areas);
    if (wanted.isEmpty())
        return std::nullopt;
    // Every area must equal one of the city's folded areas in full; with no areas asked for, each
    // city passes.
    const auto inAreas = [&](qsizetype i) {
        return std::all_of(wantedAreas.begin(), wantedAreas.end(), [&](const QString &area) {
            return m_areas.at(i).contains(area);
        });
    };
    const auto startsName = [&](qsizetype i) {
        return std::any_of(m_names.at(i).begin(), m_names.at(i).end(), [&](const QString &n) {
            return n.startsWith(wanted);
        });
    };
    // Two passes over the table, whole names and then beginnings. Within a pass the first
    // principal city wins at once, otherwise the first match in table order; a lesser city with
    // the whole name still beats a principal one that only starts with it.
    for (const bool wholeName : {true, false}) {
        std::optional<qsizetype> first;
        for (qsizetype i = 0; i < m_cities.size(); ++i) {
            const bool named = wholeName ? m_names.at(i).contains(wanted) : startsName(i);
            if (!named || !inAreas(i))
                continue;
            if (m_cities.at(i).principal)
                return m_cities.at(i);
            if (!first)
                first = i;
        }
        if (first)
            return m_cities.at(*first);
    }
    return std::nullopt;
}

// Great-circle distance by the haversine formula. One degree of latitude is about 111 km, well
// outside the default limit of 50. The squared sine makes longitudes 179 and -179 two degrees
// apart, so the date line needs no special case.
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
        // Rounding can lift the root slightly above 1, for which asin would give NaN.
        const double km = 2 * Radius * std::asin(std::min(1.0, std::sqrt(a)));
        // The limit itself counts as near enough, and of two equally distant cities the later one
        // is kept.
        if (km <= bestKm) {
            bestKm = km;
            best = city;
        }
    }
    return best;
}
