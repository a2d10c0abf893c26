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

// Auto follows the locale's preferred hour pattern: 12-hour when it carries
// a day period.
bool twentyFour(ClockHours hours, const QLocale &locale);
// The ICU pattern for the "j" skeleton; empty when ICU has none.
QString hourPattern(const QLocale &locale);
// Whether a date pattern carries the day-period letter "a" outside quoted text.
bool hasDayPeriod(const QString &pattern);
