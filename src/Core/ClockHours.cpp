/*
 * Decides whether a clock shows 24 hours, and turns that choice into its stored name and back. A
 * fixed choice of twelve or twenty-four settles it at once. Auto asks ICU for the locale's hour
 * pattern and looks for a day period letter in it, building a new generator on each call.
 */
#include "Core/ClockHours.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <array>
#include <memory>

namespace {

// Indexed by the enum's numeric value, so the names must stay in the order of the enumerators.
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
    // Text between quotes is literal: the a in "H 'a' mm" does not count, the one in "h:mm a"
    // does.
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
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    // The skeleton j asks ICU for the hour cycle the locale itself prefers.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"j"), status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(pattern.getBuffer()), pattern.length());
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
    // An empty pattern means ICU failed, and the clock then shows 24 hours.
    return pattern.isEmpty() || !hasDayPeriod(pattern);
}
