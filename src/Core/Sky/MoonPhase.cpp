/*
 * Turns a moment into the moon's age and derives the rest from that one number: the lit outline,
 * the phase name, the lit percentage and the days left to full and new moon. The age counts whole
 * cycles of average length from a known new moon, so results are approximate.
 */
#include "Core/Sky/MoonPhase.h"

#include <QDateTime>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

// An invalid moment gives age 0, which reads as a new moon. Ten days before the reference, the
// inner fmod gives -10, and adding a month makes the age about 19.53.
MoonPhase MoonPhase::at(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const double days = (moment.toMSecsSinceEpoch() / 1000.0 - KnownNewMoonSeconds) / 86400;
    // fmod keeps the dividend's sign; the second step brings dates before
    // the reference into range.
    double age = std::fmod(std::fmod(days, SynodicMonth) + SynodicMonth, SynodicMonth);
    if (age >= SynodicMonth)
        age = 0;
    return {age};
}

QPainterPath MoonPhase::litShape(const QRectF &rect) const
{
    constexpr int Steps = 48;
    const double rho = 0.5 * std::min(rect.width(), rect.height());
    const QPointF c = rect.center();
    // k scales the terminator's width: 1 at new moon, where it falls on the limb and leaves no
    // area, 0 at the quarters, a straight line, and -1 at full moon, where it completes the disc.
    const double k = std::cos(2 * std::numbers::pi * age / SynodicMonth);
    // Positive s puts the lit limb on the right while the moon waxes, negative on the left from
    // full moon on.
    const double s = age < SynodicMonth / 2 ? rho : -rho;
    QPainterPath path;
    path.moveTo(c.x(), c.y() - rho);
    // The limb runs from top to bottom and the terminator back up, so the outline closes without
    // crossing itself.
    for (int i = 1; i <= Steps; ++i) {
        const double a = i * std::numbers::pi / Steps;
        path.lineTo(c.x() + s * std::sin(a), c.y() - rho * std::cos(a));
    }
    for (int i = Steps; i >= 0; --i) {
        const double a = i * std::numbers::pi / Steps;
        path.lineTo(c.x() + k * s * std::sin(a), c.y() - rho * std::cos(a));
    }
    path.closeSubpath();
    return path;
}

QString MoonPhase::name() const
{
    static const char *const Names[] = {"New Moon",
                                        "Waxing Crescent",
                                        "First Quarter",
                                        "Waxing Gibbous",
                                        "Full Moon",
                                        "Waning Gibbous",
                                        "Last Quarter",
                                        "Waning Crescent"};
    // Each name is centred on its phase: First Quarter covers 3/16 to 5/16 of the month, about
    // 5.54 to 9.23 days. Ages from 15/16 on pass every test and are New Moon again.
    for (int i = 0; i < 8; ++i) {
        if (age < (2 * i + 1) * SynodicMonth / 16)
            return QString::fromLatin1(Names[i]);
    }
    return QString::fromLatin1(Names[0]);
}

int MoonPhase::litPercent() const
{
    const double lit = (1 - std::cos(2 * std::numbers::pi * age / SynodicMonth)) / 2 * 100;
    return int(std::round(std::clamp(lit, 0.0, 100.0)));
}

double MoonPhase::daysToFull() const
{
    // After full moon the target is the next cycle's: age 20 gives 44.30 - 20, about 24.30 days.
    return age < SynodicMonth / 2 ? SynodicMonth / 2 - age : 1.5 * SynodicMonth - age;
}

double MoonPhase::daysToNew() const
{
    return SynodicMonth - age;
}
