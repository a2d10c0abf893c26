/*
 * Decides whether a clock shows 24 hours, and converts that choice to and from its stored name
 * through one table. Auto searches Qt's short time format for a day period letter. The hour
 * pattern from DateText is a separate service that this decision does not use.
 */
#include "Core/Clocks/ClockHours.h"

#include "Core/EnumNames.h"
#include "Core/Time/DateText.h"

#include <QLocale>

#include <array>

namespace {

constexpr EnumName<ClockHours> s_rows[] = {
    {ClockHours::Auto, "auto"},
    {ClockHours::Twelve, "twelve"},
    {ClockHours::TwentyFour, "twentyFour"},
};
constexpr EnumNames<ClockHours> s_names{s_rows};

} // namespace

const QList<ClockHours> &allClockHours()
{
    static const QList<ClockHours> hours = s_names.values();
    return hours;
}

QString storedName(ClockHours hours)
{
    return s_names.stored(hours);
}

std::optional<ClockHours> clockHoursFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

bool hasDayPeriod(const QString &pattern)
{
    // Quoted text is literal, so the a in "H 'a' mm" is passed over.
    bool quoted = false;
    for (QChar c : pattern) {
        // Either case counts, since Qt formats may write the day period as "AP" or "ap".
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

QString hourPattern(const QLocale &locale)
{
    // The C locale gets a fixed 24-hour pattern without a lookup.
    if (locale.language() == QLocale::C)
        return QStringLiteral("HH");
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
    // Qt asks the system for its own locale's format, so LC_TIME counts even
    // where LANG names another language; ICU would read "C" as English.
    return !hasDayPeriod(locale.timeFormat(QLocale::ShortFormat));
}
