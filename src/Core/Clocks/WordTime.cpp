/*
 * Puts a time into a lead, a middle and an hour. The minute is rounded to the nearest five for the
 * words, while the lead tells from the unrounded minute on which side of that step the time lies.
 * Both choices must use the same rounding, or the lead would contradict the words.
 */
#include "Core/Clocks/WordTime.h"

#include <QDateTime>

namespace {

// Indexed by hour % 12, so twelve comes first and serves both midnight and noon.
const char *const Numbers[] = {"twelve",
                               "one",
                               "two",
                               "three",
                               "four",
                               "five",
                               "six",
                               "seven",
                               "eight",
                               "nine",
                               "ten",
                               "eleven"};

QString words(int minutes)
{
    switch (minutes) {
    case 5:
        return QStringLiteral("five");
    case 10:
        return QStringLiteral("ten");
    case 20:
        return QStringLiteral("twenty");
    case 25:
        return QStringLiteral("twenty-five");
    default:
        return QString::number(minutes);
    }
}

} // namespace

WordTime WordTime::phrase(const QDateTime &moment)
{
    const QTime time = moment.time();
    return phrase(time.hour(), time.minute());
}

WordTime WordTime::phrase(int hour, int minute)
{
    // Wraps out-of-range and negative input into the day; a minute of 60 becomes 0 without moving
    // the hour on.
    hour = ((hour % 24) + 24) % 24;
    minute = ((minute % 60) + 60) % 60;
    WordTime result;
    // Remainders 1 and 2 round down, so the named time has just passed; 3 and 4 round up, so it is
    // still ahead.
    switch (minute % 5) {
    case 0:
        result.lead = QStringLiteral("It's");
        break;
    case 1:
    case 2:
        result.lead = QStringLiteral("It's just after");
        break;
    default:
        result.lead = QStringLiteral("It's nearly");
        break;
    }
    // m / 5 never lies halfway, so adding 2 rounds to the nearest step.
    const int rounded = ((minute + 2) / 5 * 5) % 60;
    // Minutes 58 and 59 round to 60, which wraps to 0 and belongs to the next hour, while 0 to 2
    // also give 0 but keep theirs. Minute 33 becomes 35, "twenty-five to" the next hour.
    const bool nextHour = rounded > 30 || (minute >= 58 && rounded == 0);
    const QString name = QString::fromLatin1(Numbers[(hour + (nextHour ? 1 : 0)) % 12]);
    result.hour = name;
    switch (rounded) {
    case 0:
        result.hour = name + QStringLiteral(" o'clock");
        break;
    case 15:
        result.middle = QStringLiteral("quarter past");
        break;
    case 30:
        result.middle = QStringLiteral("half past");
        break;
    case 45:
        result.middle = QStringLiteral("quarter to");
        break;
    default:
        result.middle = rounded < 30 ? words(rounded) + QStringLiteral(" past")
                                     : words(60 - rounded) + QStringLiteral(" to");
        break;
    }
    return result;
}
