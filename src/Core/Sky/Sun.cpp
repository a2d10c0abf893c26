/*
 * Computes sunrise and sunset by finding the sun's transit nearest to local noon, then stepping
 * equally far back and forward from it. The work is done in Julian days, and results are converted
 * to UTC at the end.
 */
#include "Core/Sky/Sun.h"

#include <QTimeZone>

#include <cmath>

namespace {

constexpr double Radians = 0.017453292519943295;
constexpr double UnixEpochJulian = 2440587.5;
constexpr double J2000 = 2451545;
constexpr double SecondsPerDay = 86400;

QDateTime fromJulian(double julian)
{
    const double seconds = (julian - UnixEpochJulian) * SecondsPerDay;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), QTimeZone::utc());
}

} // namespace

Sun::Day Sun::day(const QDateTime &date, double latitude, double longitude, const QTimeZone &zone)
{
    // Local noon stands for the whole day, so each moment of a local date gives the same result.
    QDateTime noon(date.toTimeZone(zone).date(), QTime(12, 0), zone);
    if (!noon.isValid())
        noon = date;

    const double julian = noon.toMSecsSinceEpoch() / 1000.0 / SecondsPerDay + UnixEpochJulian;
    // East longitudes have an earlier transit: 90 degrees east shifts it a quarter day back.
    const double nStar = julian - J2000 - 0.0009 + longitude / 360;
    const double n = std::round(nStar);
    const double j = n + 0.0009 - longitude / 360;
    const double m = std::fmod(357.5291 + 0.98560028 * j, 360);
    const double mr = m * Radians;
    const double c = 1.9148 * std::sin(mr) + 0.02 * std::sin(2 * mr) + 0.0003 * std::sin(3 * mr);
    const double lambda = std::fmod(m + c + 180 + 102.9372, 360) * Radians;
    const double transit = J2000 + j + 0.0053 * std::sin(mr) - 0.0069 * std::sin(2 * lambda);
    const double delta = std::asin(std::sin(lambda) * 0.39778370349342274);
    const double phi = latitude * Radians;
    const double x = (-0.01453808050249695 - std::sin(phi) * std::sin(delta))
                     / (std::cos(phi) * std::cos(delta));
    // Beyond -1 or 1 acos has no result, so these cases must leave first.
    if (x < -1)
        return Day::alwaysUp();
    if (x > 1)
        return Day::alwaysDown();

    // Half the daylight as a share of a day: x = 0 gives 90 / 360 = 0.25, so six hours either side
    // of transit.
    const double fraction = std::acos(x) / Radians / 360;
    return Day::normal(fromJulian(transit - fraction), fromJulian(transit + fraction));
}
