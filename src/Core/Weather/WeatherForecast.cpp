/*
 * Handles a weather forecast from request to display text, without doing any network or file work
 * itself. A cache record holds the place, the last good body and the time before which no new
 * request is due; it is written to JSON and read back strictly. The request is built from that
 * record, and the outcome of an attempt yields the next record, with a longer wait after each
 * failure up to a limit. The body is parsed into hours, from which the current hour, the next ones
 * and the day's range are picked. The last functions turn single values into text for a locale and
 * keep costly ICU formatters between calls.
 */
#include "Core/Weather/WeatherForecast.h"

#include "Core/Time/SameZone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <memory>

// Stored dates count seconds from 2001-01-01 UTC, as the file always has.
static constexpr qint64 ReferenceOffset = 978307200;
// Six hours in seconds: the longest wait that backoff gives and the longest life granted to a
// fetched forecast. A server's Retry-After may go beyond it.
static constexpr double MaxDelay = 21600;

static double toReference(const QDateTime &date)
{
    return date.toMSecsSinceEpoch() / 1000.0 - ReferenceOffset;
}

static QDateTime fromReference(double seconds)
{
    // Rounding instead of cutting brings back the same millisecond that toReference wrote,
    // although the fraction of a second is not exact in a double.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + ReferenceOffset) * 1000)),
                                          Qt::UTC);
}

static icu::Locale icuLocale(const QLocale &locale)
{
    return icu::Locale(locale.name().toUtf8().constData());
}

static QString fromIcu(const icu::UnicodeString &text)
{
    // Both libraries hold UTF-16 units, so the buffer can be copied as it is. The length is passed
    // because the buffer need not end in a zero, and the copy outlives the ICU string.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Cuts to four decimals, never rounds: 52.123456 gives 52.1234. This text is what belongsTo
// compares, so one place must always produce the same characters.
QString WeatherLocation::coordinate(double degrees)
{
    // NaN and infinity become 0, so the text is always a plain number.
    if (!std::isfinite(degrees))
        degrees = 0;
    const double cut = std::trunc(degrees * 10000.0) / 10000.0;
    QString text = QString::number(cut, 'f', 4);
    // A small negative value such as -0.00004 is cut to negative zero, which would otherwise give
    // a second text for the same coordinate.
    if (text == QLatin1String("-0.0000"))
        text = QStringLiteral("0.0000");
    return text;
}

WeatherLocation WeatherLocation::from(double latitude, double longitude)
{
    return {coordinate(latitude), coordinate(longitude)};
}

QDateTime WeatherCache::distantPast()
{
    return fromReference(DistantPast);
}

// Only the place is filled in; everything else keeps its default, so nothing from another place's
// forecast is carried over.
WeatherCache WeatherCache::fresh(const WeatherLocation &location)
{
    WeatherCache cache;
    cache.latitude = location.latitude;
    cache.longitude = location.longitude;
    return cache;
}

// An exact comparison of text, not of numbers: 52.12 and 52.1200 would count as different places.
// Both sides should come from coordinate().
bool WeatherCache::belongsTo(const WeatherLocation &location) const
{
    return latitude == location.latitude && longitude == location.longitude;
}

QByteArray WeatherCache::toJson() const
{
    QJsonObject object;
    object.insert(u"latitude"_qs, latitude);
    object.insert(u"longitude"_qs, longitude);
    // Base64 keeps the body's exact bytes inside JSON text. Absent fields are left out, not
    // written as null, because fromJson refuses null.
    if (body)
        object.insert(u"body"_qs, QString::fromLatin1(body->toBase64()));
    if (lastModified)
        object.insert(u"lastModified"_qs, *lastModified);
    if (expires)
        object.insert(u"expires"_qs, toReference(*expires));
    if (fetched)
        object.insert(u"fetched"_qs, toReference(*fetched));
    object.insert(u"notBefore"_qs, toReference(notBefore));
    object.insert(u"failures"_qs, failures);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A missing key is no date and no error, while a wrong type or size clears ok. Nothing here sets
// ok to true, so one flag can serve several calls.
static std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return std::nullopt;
    // The limit of 1e11 seconds keeps the product in milliseconds well within 64 bits.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 1e11) {
        ok = false;
        return std::nullopt;
    }
    return fromReference(value.toDouble());
}

// All or nothing: one malformed field refuses the whole record, so the caller never gets a
// half-filled cache. Place, notBefore and failures must be there; the other fields may be missing.
std::optional<WeatherCache> WeatherCache::fromJson(const QByteArray &json)
{
    // Base64 makes the body a third longer, so twice the body limit leaves room for the largest
    // body and the other fields.
    if (json.size() > MaxBody * 2)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue latitude = object.value(u"latitude"_qs);
    const QJsonValue longitude = object.value(u"longitude"_qs);
    const QJsonValue notBefore = object.value(u"notBefore"_qs);
    const QJsonValue failures = object.value(u"failures"_qs);
    if (!latitude.isString() || !longitude.isString() || !notBefore.isDouble()
        || !failures.isDouble())
        return std::nullopt;
    const double count = failures.toDouble();
    // Checked before the cast, since converting a double that does not fit an int is undefined.
    // Values such as 2.5 and -1 are refused too.
    if (count != std::floor(count) || count < 0 || count > 1e6)
        return std::nullopt;
    WeatherCache cache;
    cache.latitude = latitude.toString();
    cache.longitude = longitude.toString();
    cache.failures = int(count);
    bool ok = true;
    const QJsonValue body = object.value(u"body"_qs);
    if (!body.isUndefined()) {
        if (!body.isString())
            return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(body.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        cache.body = *decoded;
    }
    const QJsonValue lastModified = object.value(u"lastModified"_qs);
    if (!lastModified.isUndefined()) {
        if (!lastModified.isString())
            return std::nullopt;
        cache.lastModified = lastModified.toString();
    }
    cache.expires = optionalDate(object, u"expires"_qs, ok);
    cache.fetched = optionalDate(object, u"fetched"_qs, ok);
    const double before = notBefore.toDouble();
    // The flag is read only here, after both optional dates, so a bad one refuses the record just
    // as a bad notBefore does.
    if (!ok || !std::isfinite(before) || before < DistantPast || before > 1e11)
        return std::nullopt;
    cache.notBefore = fromReference(before);
    return cache;
}

namespace WeatherForecast {

// An empty version becomes 0, so a version always follows the slash.
QString userAgent(const QString &version, const QString &contact)
{
    return u"Velmarch/"_qs + (version.isEmpty() ? u"0"_qs : version) + u' ' + contact;
}

QString address(const QString &base, const WeatherCache &cache)
{
    QUrl url(base);
    // The path is added to the one the base already has, while setQuery below replaces whatever
    // query the base carried.
    url.setPath(url.path() + Path);
    QUrlQuery query;
    query.addQueryItem(u"lat"_qs, cache.latitude);
    query.addQueryItem(u"lon"_qs, cache.longitude);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Asks for a change check only when a body is at hand. A 304 answer brings no forecast, so without
// a stored body there would be nothing to keep.
std::optional<QString> ifModifiedSince(const WeatherCache &cache)
{
    if (cache.body && cache.lastModified)
        return cache.lastModified;
    return std::nullopt;
}

// The symbol code of a present summary block; false when the block is malformed.
static bool summaryCode(const QJsonObject &data, const QString &key, std::optional<QString> &code)
{
    const QJsonValue block = data.value(key);
    // An absent block is fine and leaves code as it was; only a block of the wrong shape is an
    // error.
    if (block.isUndefined() || block.isNull())
        return true;
    if (!block.isObject())
        return false;
    const QJsonValue summary = block.toObject().value(u"summary"_qs);
    if (!summary.isObject())
        return false;
    const QJsonValue symbol = summary.toObject().value(u"symbol_code"_qs);
    if (!symbol.isString())
        return false;
    code = symbol.toString();
    return true;
}

// Like optionalDate, clears ok on a wrong type and never sets it, but here null counts as absent.
static std::optional<double> number(const QJsonObject &details, const QString &key, bool &ok)
{
    const QJsonValue value = details.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble()) {
        ok = false;
        return std::nullopt;
    }
    return value.toDouble();
}

// Reads properties.timeseries into hours, keeping the order of the steps. One misshapen step
// refuses the whole body, since afterAttempt uses this function to decide whether a body may
// replace the stored one. An empty series is valid and gives an empty list.
std::optional<QList<WeatherHour>> parse(const QByteArray &body)
{
    if (body.size() > WeatherCache::MaxBody)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue properties = document.object().value(u"properties"_qs);
    if (!properties.isObject())
        return std::nullopt;
    const QJsonValue series = properties.toObject().value(u"timeseries"_qs);
    if (!series.isArray())
        return std::nullopt;
    QList<WeatherHour> hours;
    for (const QJsonValue &stepValue : series.toArray()) {
        if (!stepValue.isObject())
            return std::nullopt;
        const QJsonObject step = stepValue.toObject();
        const QJsonValue timeValue = step.value(u"time"_qs);
        if (!timeValue.isString())
            return std::nullopt;
        const QDateTime time = QDateTime::fromString(timeValue.toString(), Qt::ISODate);
        if (!time.isValid())
            return std::nullopt;
        const QJsonValue dataValue = step.value(u"data"_qs);
        if (!dataValue.isObject())
            return std::nullopt;
        const QJsonObject data = dataValue.toObject();
        const QJsonValue instant = data.value(u"instant"_qs);
        if (!instant.isObject())
            return std::nullopt;
        const QJsonValue detailsValue = instant.toObject().value(u"details"_qs);
        if (!detailsValue.isObject())
            return std::nullopt;
        const QJsonObject details = detailsValue.toObject();
        bool ok = true;
        const std::optional<double> temperature = number(details, u"air_temperature"_qs, ok);
        const std::optional<double> windSpeed = number(details, u"wind_speed"_qs, ok);
        std::optional<QString> oneHour;
        std::optional<QString> sixHours;
        if (!ok || !summaryCode(data, u"next_1_hours"_qs, oneHour)
            || !summaryCode(data, u"next_6_hours"_qs, sixHours))
            return std::nullopt;
        // A step without a temperature is well formed but of no use for display, so it is skipped
        // and the rest is kept.
        if (!temperature)
            continue;
        // The one-hour symbol is the closer one; a step that lacks it uses the symbol for six
        // hours.
        hours.append({time.toUTC(), *temperature, windSpeed, oneHour ? oneHour : sixHours});
    }
    return hours;
}

std::optional<QDateTime> httpDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // "Sun, 06 Nov 1994 08:49:37 GMT", in English whatever the user's locale.
    const QString trimmed = text->trimmed();
    if (!trimmed.endsWith(QLatin1String(" GMT")) && !trimmed.endsWith(QLatin1String(" UTC")))
        return std::nullopt;
    const QLocale c = QLocale::c();
    // The zone suffix of four characters is cut off, so the parser takes the rest as local time.
    QDateTime date = c.toDateTime(trimmed.left(trimmed.size() - 4), u"ddd, dd MMM yyyy HH:mm:ss"_qs);
    if (!date.isValid())
        return std::nullopt;
    // Relabels the same clock reading as UTC without converting it. With toUTC() instead, 08:49:37
    // would shift by the machine's own offset.
    date.setTimeSpec(Qt::UTC);
    return date;
}

// Doubles with each earlier failure. With a status the waits are 600, 1200, 2400 seconds and so on
// up to the limit at the sixth doubling; without one, as when no answer came, they start at 60.
double backoff(int failures, bool hadStatus)
{
    const double base = hadStatus ? 600 : 60;
    return std::min(MaxDelay, std::ldexp(base, std::clamp(failures, 0, 20)));
}

// The whole text as decimal seconds, or none.
static std::optional<double> retryAfter(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (QChar c : trimmed)
        if (!c.isDigit() && c != u'.')
            return std::nullopt;
    bool ok = false;
    const double seconds = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

// Works out the next record from the old one and changes nothing else. The time and the jitter are
// passed in, so equal input gives equal output.
WeatherCache afterAttempt(const WeatherCache &before,
                          const WeatherFetchResult &result,
                          const QDateTime &now,
                          double jitter)
{
    WeatherCache next = before;
    // The jitter is held between 0 and 60 seconds, so it can put a request off but never bring it
    // forward.
    const qint64 jitterMs = qint64(std::clamp(jitter, 0.0, 60.0) * 1000);
    const bool twoHundred = result.status && *result.status >= 200 && *result.status <= 299;
    // A success status with a missing, oversized or unreadable body counts as a failure, so it
    // cannot push out a forecast that works.
    const bool usableBody = twoHundred && result.body
                            && result.body->size() <= WeatherCache::MaxBody
                            && parse(*result.body).has_value();
    const bool notModified = result.status == 304;
    if (usableBody || notModified) {
        if (usableBody)
            next.body = result.body;
        if (result.headers.contains(u"last-modified"_qs))
            next.lastModified = result.headers.value(u"last-modified"_qs);
        std::optional<QDateTime> expires;
        if (result.headers.contains(u"expires"_qs))
            expires = httpDate(result.headers.value(u"expires"_qs));
        // Without a readable expiry the forecast is taken to last half an hour.
        QDateTime until = expires.value_or(now.addSecs(1800));
        // An absurd expiry would stop refreshing for good.
        until = std::min(until, now.addSecs(qint64(MaxDelay)));
        next.expires = until;
        next.fetched = now;
        next.failures = 0;
        // An expiry already past still leaves a minute between requests. One two days ahead was
        // cut to six hours above, so the next request comes then, plus the jitter.
        next.notBefore = std::max(now.addSecs(60), until).addMSecs(jitterMs);
        return next;
    }
    // The old body and its dates stay in the record, so the last good forecast outlives the
    // failure. The wait uses the count before this failure, which makes the first one 600 or 60
    // seconds.
    const int n = before.failures;
    next.failures = n + 1;
    double delay = backoff(n, result.status.has_value());
    if (result.status == 429 && result.headers.contains(u"retry-after"_qs)) {
        if (auto seconds = retryAfter(result.headers.value(u"retry-after"_qs)))
            delay = std::max(delay, std::min(*seconds, 1e8));
    }
    next.notBefore = now.addMSecs(qint64(delay * 1000) + jitterMs);
    return next;
}

// The latest hour that has begun: with hours at 10, 11 and 12 and the time 11:40 it is the one at
// 11. The walk from the back relies on ascending times. If none has begun yet, the first hour
// stands in.
std::optional<WeatherHour> current(const QList<WeatherHour> &hours, const QDateTime &now)
{
    if (hours.isEmpty())
        return std::nullopt;
    // Milliseconds: comparing a UTC hour with a local moment converts both.
    const qint64 at = now.toMSecsSinceEpoch();
    for (auto it = hours.crbegin(); it != hours.crend(); ++it)
        if (it->time.toMSecsSinceEpoch() <= at)
            return *it;
    return hours.first();
}

// Starts strictly after the hour that current() picks, so the two never show the same hour twice.
// When all hours lie ahead, the first counts as current and this list begins with the second.
QList<WeatherHour> upcoming(const QList<WeatherHour> &hours, const QDateTime &now, int count)
{
    const std::optional<WeatherHour> c = current(hours, now);
    QList<WeatherHour> result;
    if (!c)
        return result;
    const qint64 from = c->time.toMSecsSinceEpoch();
    for (const WeatherHour &hour : hours) {
        if (result.size() >= count)
            break;
        if (hour.time.toMSecsSinceEpoch() > from)
            result.append(hour);
    }
    return result;
}

// Covers what is left of the day from the current hour on; earlier hours do not count. The day is
// the calendar date of now, so midnight follows the zone that now carries.
std::optional<HighLow> highLow(const QList<WeatherHour> &hours, const QDateTime &now)
{
    const std::optional<WeatherHour> c = current(hours, now);
    if (!c)
        return std::nullopt;
    const QDate today = now.date();
    int count = 0;
    // The starting values lie beyond any temperature, so the first hour counted replaces both.
    HighLow result{-1e9, 1e9};
    for (const WeatherHour &hour : hours) {
        if (hour.time.toMSecsSinceEpoch() < c->time.toMSecsSinceEpoch()
            || inZoneOf(hour.time, now).date() != today)
            continue;
        ++count;
        result.high = std::max(result.high, hour.temperature);
        result.low = std::min(result.low, hour.temperature);
    }
    // A single hour would give the same value twice and is no range, as happens late in the
    // evening.
    if (count < 2)
        return std::nullopt;
    return result;
}

// Faces ask on every frame; the answer per locale never changes.
static bool prefersFahrenheit(const QLocale &locale)
{
    static QHash<QString, bool> known;
    const auto found = known.constFind(locale.name());
    if (found != known.cend())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    // The number 20 is only a sample. With the weather usage ICU converts it to the unit the
    // locale prefers, and that output unit, not the text, is the answer.
    const auto formatted = icu::number::NumberFormatter::withLocale(icuLocale(locale))
                               .unit(icu::MeasureUnit::getCelsius())
                               .usage("weather")
                               .formatDouble(20, status);
    bool fahrenheit = false;
    if (U_SUCCESS(status)) {
        const icu::MeasureUnit unit = formatted.getOutputUnit(status);
        fahrenheit = U_SUCCESS(status) && unit == icu::MeasureUnit::getFahrenheit();
    }
    // A failure is remembered as Celsius too, so ICU is not asked again for this locale.
    known.insert(locale.name(), fahrenheit);
    return fahrenheit;
}

// The unit letter is left out: 20 degrees Celsius reads 20° or, where Fahrenheit is preferred,
// 68°.
QString temperature(double celsius, const QLocale &locale)
{
    const double value = prefersFahrenheit(locale) ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    long long whole = std::llround(value); // halves away from zero
    if (whole == 0)
        whole = 0;
    return locale.toString(whole) + u'°';
}

QString wind(double metresPerSecond, const QLocale &locale)
{
    static QHash<QString, std::shared_ptr<icu::number::LocalizedNumberFormatter>> formatters;
    // The subscript adds an empty entry for a new locale, and the reference lets the line below
    // fill it in place.
    auto &formatter = formatters[locale.name()];
    if (!formatter)
        formatter = std::make_shared<icu::number::LocalizedNumberFormatter>(
            icu::number::NumberFormatter::withLocale(icuLocale(locale))
                .unit(icu::MeasureUnit::getMeterPerSecond())
                .usage("wind")
                .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                .precision(icu::number::Precision::integer()));
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls do nothing once the status holds an error, so one check after both calls is
    // enough. The fallback shows metres per second without converting them.
    const icu::UnicodeString text = formatter->formatDouble(metresPerSecond, status).toString(status);
    if (U_FAILURE(status))
        return locale.toString(qRound(metresPerSecond)) + u" m/s"_qs;
    return fromIcu(text);
}

// Picks a symbol name from a code such as lightrainshowers_day: the part before the underscore
// tells the weather, the next one day or night. The order of the tests matters, because the code
// is searched for words and one code can hold several. An unknown, empty or absent code gives the
// plain cloud.
QString symbol(const std::optional<QString> &code)
{
    if (!code)
        return u"cloud.fill"_qs;
    const QStringList pieces = code->split(u'_', Qt::SkipEmptyParts);
    const QString base = pieces.value(0);
    const bool night = pieces.size() > 1 && pieces.at(1) == QLatin1String("night");
    const bool showers = base.contains(QLatin1String("showers"));
    const auto has = [&](const char *text) { return base.contains(QLatin1String(text)); };
    // Thunder comes first because rainandthunder also contains rain and would otherwise lose its
    // lightning.
    if (has("thunder") && (has("snow") || has("sleet")))
        return u"cloud.bolt.fill"_qs;
    if (has("thunder"))
        return u"cloud.bolt.rain.fill"_qs;
    if (has("sleet"))
        return u"cloud.sleet.fill"_qs;
    if (has("snow"))
        return showers && !night ? u"sun.snow.fill"_qs : u"cloud.snow.fill"_qs;
    if (has("rain")) {
        // Showers are tested before strength, so lightrainshowers_day shows sun and rain and not
        // drizzle.
        if (showers)
            return night ? u"cloud.moon.rain.fill"_qs : u"cloud.sun.rain.fill"_qs;
        if (base.startsWith(QLatin1String("light")))
            return u"cloud.drizzle.fill"_qs;
        if (base.startsWith(QLatin1String("heavy")))
            return u"cloud.heavyrain.fill"_qs;
        return u"cloud.rain.fill"_qs;
    }
    if (base == QLatin1String("clearsky"))
        return night ? u"moon.stars.fill"_qs : u"sun.max.fill"_qs;
    if (base == QLatin1String("fair") || base == QLatin1String("partlycloudy"))
        return night ? u"cloud.moon.fill"_qs : u"cloud.sun.fill"_qs;
    if (base == QLatin1String("fog"))
        return u"cloud.fog.fill"_qs;
    return u"cloud.fill"_qs;
}

// Gives the age in the largest unit that fits, rounded down: 5400 seconds is 1.5 hours and reads
// as one hour. Weeks are the largest unit, so 20 days count as two weeks.
QString updatedText(const QDateTime &fetched, const QDateTime &now, const QLocale &locale)
{
    const double seconds = fetched.msecsTo(now) / 1000.0;
    // The size of the gap picks the unit and its sign the direction, so a fetch time ahead of the
    // clock reads as lying in the future.
    const double ago = std::abs(seconds);
    UDateRelativeUnit unit = UDAT_RELATIVE_SECONDS;
    double amount = ago;
    if (ago >= 7 * 86400) {
        unit = UDAT_RELATIVE_WEEKS;
        amount = ago / (7 * 86400);
    } else if (ago >= 86400) {
        unit = UDAT_RELATIVE_DAYS;
        amount = ago / 86400;
    } else if (ago >= 3600) {
        unit = UDAT_RELATIVE_HOURS;
        amount = ago / 3600;
    } else if (ago >= 60) {
        unit = UDAT_RELATIVE_MINUTES;
        amount = ago / 60;
    }
    amount = std::floor(amount);
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale),
                                             nullptr,
                                             UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE,
                                             status);
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        formatter.format(amount,
                         seconds >= 0 ? UDAT_DIRECTION_LAST : UDAT_DIRECTION_NEXT,
                         unit,
                         text,
                         status);
    // Catches a failure of either the constructor or the formatting, and shows the date itself
    // instead of the age.
    if (U_FAILURE(status))
        return u"Updated "_qs + locale.toString(fetched, QLocale::ShortFormat);
    return u"Updated "_qs + fromIcu(text);
}

QString hourText(const QDateTime &time, const QLocale &locale)
{
    // One formatter per locale and zone: making one costs more than a frame.
    static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    // Local time gets an empty zone name, which keeps it apart from named zones in the key and
    // selects the default zone below.
    const QByteArray zone = time.timeSpec() == Qt::LocalTime ? QByteArray() : time.timeZone().id();
    const QString key = locale.name() + u' ' + QString::fromLatin1(zone);
    auto &format = formats[key];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale where = icuLocale(locale);
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(where, status));
        // An early return leaves the entry empty, so the next call tries again. Until then the
        // hour is shown on a 24-hour clock.
        if (U_FAILURE(status))
            return locale.toString(time.time(), u"HH"_qs);
        // The pattern letter j stands for the hour in the locale's own habit, so 14:00 can read 14
        // or 2 PM.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("j"),
                                                                     status);
        auto made = std::make_shared<icu::SimpleDateFormat>(pattern, where, status);
        if (U_FAILURE(status))
            return locale.toString(time.time(), u"HH"_qs);
        // The formatter takes ownership of the zone, so it must not be deleted here.
        made->adoptTimeZone(zone.isEmpty() ? icu::TimeZone::createDefault()
                                           : icu::TimeZone::createTimeZone(
                                               icu::UnicodeString::fromUTF8(zone.constData())));
        format = made;
    }
    icu::UnicodeString text;
    format->format(UDate(time.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace WeatherForecast
