#pragma once

#include <QList>
#include <QString>

#include <optional>

class QLocale;

// Whether clocks count 12 or 24 hours, stored by name under "clockHours".
enum class ClockHours { Auto, Twelve, TwentyFour };

const QList<ClockHours> &allClockHours();
QString storedName(ClockHours hours);
std::optional<ClockHours> clockHoursFromStoredName(const QString &name);

// Auto follows the locale's short time format: 12-hour when it carries a day
// period. The system locale's format is the one LC_TIME names, and the POSIX
// locale's counts 24 hours.
bool twentyFour(ClockHours hours, const QLocale &locale);
// The ICU pattern for the "j" skeleton ("HH" for the POSIX locale, which ICU
// would read as English); empty when ICU has none.
QString hourPattern(const QLocale &locale);
// Whether a time format carries a day period ("a" or "AP") outside quoted text.
bool hasDayPeriod(const QString &pattern);
