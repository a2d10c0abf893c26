#include "Core/Clocks/ClockHours.h"

#include "Core/Time/DateText.h"

#include <QLocale>

#include <array>

namespace {

constexpr std::array<const char *, 3> s_hourNames = {"auto", "twelve", "twentyFour"};

} // namespace

const QList<ClockHours> &allClockHours()
{
    static const QList<ClockHours> hours = {ClockHours::Auto,
                                            ClockHours::Twelve,
                                            ClockHours::TwentyFour};
    return hours;
}

QString storedName(ClockHours hours)
{
    return QString::fromLatin1(s_hourNames[std::size_t(hours)]);
}

std::optional<ClockHours> clockHoursFromStoredName(const QString &name)
{
    for (ClockHours hours : allClockHours()) {
        if (name == QLatin1String(s_hourNames[std::size_t(hours)]))
            return hours;
    }
    return std::nullopt;
}

bool hasDayPeriod(const QString &pattern)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'a')
            return true;
    }
    return false;
}

QString hourPattern(const QLocale &locale)
{
    return DateText::bestPattern(QStringLiteral("j"), locale);
}

bool twentyFour(ClockHours hours, const QLocale &locale)
{
    switch (hours) {
    case ClockHours::Twelve:
        return false;
    case ClockHours::TwentyFour:
        return true;
    case ClockHours::Auto:
        break;
    }
    const QString pattern = hourPattern(locale);
    return pattern.isEmpty() || !hasDayPeriod(pattern);
}
