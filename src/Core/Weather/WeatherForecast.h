#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// A forecast place: the two coordinates cut toward zero to four decimals,
// always with a point. Both texts are the key of the stored forecast.
struct WeatherLocation
{
    QString latitude;
    QString longitude;

    static WeatherLocation from(double latitude, double longitude);
    static QString coordinate(double degrees);

    friend bool operator==(const WeatherLocation &, const WeatherLocation &) = default;
};

// One step of the forecast: Celsius, metres per second, the service's
// symbol code.
struct WeatherHour
{
    QDateTime time;
    double temperature = 0;
    std::optional<double> wind;
    std::optional<QString> symbolCode;

    friend bool operator==(const WeatherHour &, const WeatherHour &) = default;
};

// The stored forecast of one place and the schedule of its next request.
struct WeatherCache
{
    // Foundation's distant past, in seconds since 2001: the default notBefore.
    static constexpr double DistantPast = -63114076800.0;
    // Bigger bodies are refused as hostile; real documents are about 40 KB.
    static constexpr qsizetype MaxBody = 4 * 1024 * 1024;

    QString latitude;
    QString longitude;
    std::optional<QByteArray> body;
    std::optional<QString> lastModified;
    std::optional<QDateTime> expires;
    std::optional<QDateTime> fetched;
    QDateTime notBefore = distantPast();
    int failures = 0;

    static QDateTime distantPast();
    static WeatherCache fresh(const WeatherLocation &location);
    bool belongsTo(const WeatherLocation &location) const;

    QByteArray toJson() const;
    // None when the text is not a record: not JSON, a required field
    // missing or of the wrong type.
    static std::optional<WeatherCache> fromJson(const QByteArray &json);

    friend bool operator==(const WeatherCache &, const WeatherCache &) = default;
};

// What one request brought back; no status means no reply at all.
struct WeatherFetchResult
{
    std::optional<int> status;
    QHash<QString, QString> headers; // names lower-cased
    std::optional<QByteArray> body;
};

// The wire, schedule and display rules of the forecast, as pure functions.
namespace WeatherForecast {

inline const QString Path = QStringLiteral("/weatherapi/locationforecast/2.0/compact");
inline const QString Attribution = QStringLiteral("Weather data from MET Norway");

QString userAgent(const QString &version, const QString &contact);
// The request's address under the service's base address.
QString address(const QString &base, const WeatherCache &cache);
// The If-Modified-Since value to send: only with a stored body.
std::optional<QString> ifModifiedSince(const WeatherCache &cache);

// The steps of a forecast document; none when it does not decode.
std::optional<QList<WeatherHour>> parse(const QByteArray &body);
// An RFC 1123 date; none for anything else.
std::optional<QDateTime> httpDate(const std::optional<QString> &text);

// Seconds before the next attempt after `failures` earlier failures.
double backoff(int failures, bool hadStatus);
// The record after one attempt answered at `now`; jitter is 0 to 60 s. A 2xx
// body that does not parse is a failure, so the last good forecast stays.
WeatherCache afterAttempt(const WeatherCache &before,
                          const WeatherFetchResult &result,
                          const QDateTime &now,
                          double jitter);

std::optional<WeatherHour> current(const QList<WeatherHour> &hours, const QDateTime &now);
QList<WeatherHour> upcoming(const QList<WeatherHour> &hours, const QDateTime &now, int count);
struct HighLow
{
    double high = 0;
    double low = 0;
};
// Days are taken in the time zone of `now`.
std::optional<HighLow> highLow(const QList<WeatherHour> &hours, const QDateTime &now);
QString temperature(double celsius, const QLocale &locale);
QString wind(double metresPerSecond, const QLocale &locale);
QString symbol(const std::optional<QString> &code);
QString updatedText(const QDateTime &fetched, const QDateTime &now, const QLocale &locale);
// The hour of a column: hour only, with a day period where the locale uses one.
QString hourText(const QDateTime &time, const QLocale &locale);

} // namespace WeatherForecast
