#pragma once

#include <QString>

class QDateTime;
class QPainterPath;
class QRectF;

// The moon's age: days since the last new moon, 0 up to one synodic month.
struct MoonPhase
{
    static constexpr double SynodicMonth = 29.530588853;
    // A new moon: 6 January 2000, 18:14 UTC.
    static constexpr double KnownNewMoonSeconds = 947182440;

    double age = 0;

    static MoonPhase at(const QDateTime &moment);
    // The sunlit part of the disc inscribed in the rect: the limb on the lit
    // side and the terminator as a half ellipse.
    QPainterPath litShape(const QRectF &rect) const;

    // "New Moon", "Waxing Crescent" … by the odd sixteenths of the month.
    QString name() const;
    // The lit share of the disc in whole percent, halves away from zero.
    int litPercent() const;
    // Days to the next full moon (a whole month at full moon itself) and to
    // the next new moon.
    double daysToFull() const;
    double daysToNew() const;

    friend bool operator==(const MoonPhase &, const MoonPhase &) = default;
};
