/*
 * Turns dates, times, weekdays and months into localised text through ICU. A date or time goes
 * from a skeleton to the locale's pattern in bestPattern(), then through format(), whose formatter
 * works in GMT on fields laid out in UTC. Weekday and month names come from ICU's symbol tables,
 * day distances from its relative formatter. Formatters, symbol tables and pattern generators are
 * kept per thread, except in relativeDay(), which builds its formatter on each call; found
 * patterns are shared between threads behind a mutex. Invalid input or an ICU failure gives an
 * empty string or no value.
 */
#include "Core/Time/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <mutex>

namespace {

// The BCP 47 tag is the form both libraries understand. A tag that ICU rejects falls back to the
// root locale, so callers still get a usable one.
icu::Locale icuLocale(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? result : icu::Locale::getRoot();
}

// Both string types hold UTF-16, so the units are copied as they are, with no conversion.
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int(text.size()));
}

// The length is passed along because ICU's buffer need not end in a null.
QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Dates and times are formatted as wall-clock fields in UTC, so the
// caller's time zone has already been applied and none is applied twice.
UDate utcMoment(const QDate &date, const QTime &time)
{
    return UDate(QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch());
}

// Building ICU formatters takes far longer than using them, and clocks ask
// every second; each thread keeps its own, as ICU formatters are not shared.
QString format(const QString &pattern, const QLocale &locale, UDate moment)
{
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    // The locale belongs in the key, since one pattern gives different names and digits in
    // different languages.
    const QString key = locale.bcp47Name() + u'|' + pattern;
    std::shared_ptr<icu::SimpleDateFormat> formatter = formatters.value(key);
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_shared<icu::SimpleDateFormat>(toIcu(pattern),
                                                            icuLocale(locale),
                                                            status);
        // A formatter that failed is not stored, so the next call tries to build it again.
        if (U_FAILURE(status))
            return {};
        // Must match utcMoment(): in a default zone two hours ahead of UTC, 09:30 would come out
        // as 11:30.
        formatter->setTimeZone(*icu::TimeZone::getGMT());
        formatters.insert(key, formatter);
    }
    icu::UnicodeString out;
    formatter->format(moment, out);
    return fromIcu(out);
}

// Guards the table lookup: a missing table or an index outside it gives an empty string instead of
// a read past the end.
QString symbol(const icu::UnicodeString *symbols, int count, int index)
{
    return symbols && index >= 0 && index < count ? fromIcu(symbols[index]) : QString();
}

icu::DateFormatSymbols::DtWidthType widthType(DateText::Width width)
{
    switch (width) {
    case DateText::Width::Full:
        return icu::DateFormatSymbols::WIDE;
    case DateText::Width::Short:
        return icu::DateFormatSymbols::ABBREVIATED;
    case DateText::Width::Narrow:
        return icu::DateFormatSymbols::NARROW;
    }
    return icu::DateFormatSymbols::WIDE;
}

// Unlike format(), this stores a failure too, as a null pointer, so a locale that failed is not
// tried again on this thread. Callers must check for null.
std::shared_ptr<icu::DateFormatSymbols> symbolsFor(const QLocale &locale)
{
    thread_local QHash<QString, std::shared_ptr<icu::DateFormatSymbols>> cache;
    const QString key = locale.bcp47Name();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    auto symbols = std::make_shared<icu::DateFormatSymbols>(icuLocale(locale), status);
    if (U_FAILURE(status))
        symbols.reset();
    cache.insert(key, symbols);
    return symbols;
}

} // namespace

QString DateText::bestPattern(const QString &skeleton, const QLocale &locale)
{
    // Patterns are plain strings, so every thread shares those found: one
    // found ahead on a worker spares the first frame the generator.
    static std::mutex patternsMutex;
    static QHash<QString, QString> patterns;
    const QString key = locale.bcp47Name() + u'|' + skeleton;
    {
        // The lock covers only the lookup and is released before the slow search. Two threads may
        // therefore search for the same pattern at once; the later insert just replaces the
        // earlier one.
        const std::lock_guard lock(patternsMutex);
        if (const auto found = patterns.constFind(key); found != patterns.cend())
            return *found;
    }
    // Building a generator loads the locale's whole pattern data: the first
    // frame asks for several skeletons, so one is built per locale and kept.
    thread_local QHash<QString, std::shared_ptr<icu::DateTimePatternGenerator>> generators;
    // A reference to the slot in the map, so filling it below is what keeps the generator. After a
    // failure the slot stays null and the next uncached skeleton tries again.
    std::shared_ptr<icu::DateTimePatternGenerator> &generator = generators[locale.bcp47Name()];
    UErrorCode status = U_ZERO_ERROR;
    if (!generator) {
        generator.reset(icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
        if (U_FAILURE(status))
            generator.reset();
    }
    if (!generator)
        return {};
    status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    const QString result = U_SUCCESS(status) ? fromIcu(pattern) : QString();
    const std::lock_guard lock(patternsMutex);
    // An empty result is stored as well, so a skeleton the generator could not match is not
    // searched for again.
    patterns.insert(key, result);
    return result;
}

QString DateText::time(const QTime &time, const QLocale &locale, bool twentyFour, Seconds seconds)
{
    if (!time.isValid())
        return {};
    // "H" asks for the 24-hour cycle and "h" for the 12-hour one, to which the locale's pattern
    // adds its day period.
    QString skeleton = twentyFour ? QStringLiteral("Hmm") : QStringLiteral("hmm");
    if (seconds == Seconds::Shown)
        skeleton += QStringLiteral("ss");
    // The skeleton has no date fields, so the day is only there to make a valid moment and does
    // not show.
    return format(bestPattern(skeleton, locale), locale, utcMoment(QDate(2001, 1, 1), time));
}

QString DateText::weekdayName(int weekday, const QLocale &locale, Width width)
{
    const auto symbols = symbolsFor(locale);
    if (!symbols || weekday < 1 || weekday > 7)
        return {};
    int count = 0;
    // ICU counts weekdays from 1 = Sunday too.
    const icu::UnicodeString *names = symbols->getWeekdays(count,
                                                           icu::DateFormatSymbols::STANDALONE,
                                                           widthType(width));
    // ICU leaves entry 0 of the weekday table unused, so the number is the index: 1 is Sunday, 7
    // is Saturday.
    return symbol(names, count, weekday);
}

QString DateText::monthName(int month, const QLocale &locale, Width width)
{
    const auto symbols = symbolsFor(locale);
    if (!symbols || month < 1 || month > 12)
        return {};
    int count = 0;
    const icu::UnicodeString *names = symbols->getMonths(count,
                                                         icu::DateFormatSymbols::STANDALONE,
                                                         widthType(width));
    // The month table starts at 0, so March, month 3, is entry 2.
    return symbol(names, count, month - 1);
}

QString DateText::longDate(const QDate &date, const QLocale &locale)
{
    return DateText::date(date, locale, QStringLiteral("yMMMMd"));
}

QString DateText::date(const QDate &date, const QLocale &locale, const QString &skeleton)
{
    if (!date.isValid())
        return {};
    return format(bestPattern(skeleton, locale), locale, utcMoment(date, QTime(12, 0)));
}

std::optional<QString> DateText::relativeDay(const QDate &day,
                                             const QDate &today,
                                             const QLocale &locale)
{
    if (!day.isValid() || !today.isValid())
        return std::nullopt;
    UDateDirection direction;
    // The distance is positive for a later day: from 10 May to 11 May it is 1, the next day.
    // Beyond two days either way there is no direction to ask for.
    switch (today.daysTo(day)) {
    case -2:
        direction = UDAT_DIRECTION_LAST_2;
        break;
    case -1:
        direction = UDAT_DIRECTION_LAST;
        break;
    case 0:
        direction = UDAT_DIRECTION_THIS;
        break;
    case 1:
        direction = UDAT_DIRECTION_NEXT;
        break;
    case 2:
        direction = UDAT_DIRECTION_NEXT_2;
        break;
    default:
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale),
                                             nullptr,
                                             UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE,
                                             status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString out;
    formatter.format(direction, UDAT_ABSOLUTE_DAY, out, status);
    // ICU can succeed and still give no text, where the language has no word for that day; the
    // caller then gets no value rather than a blank.
    if (U_FAILURE(status) || out.isEmpty())
        return std::nullopt;
    return fromIcu(out);
}

QString DateText::relativeDays(int days, const QLocale &locale)
{
    thread_local QHash<QString, std::shared_ptr<icu::RelativeDateTimeFormatter>> formatters;
    const QString key = locale.bcp47Name();
    std::shared_ptr<icu::RelativeDateTimeFormatter> formatter = formatters.value(key);
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_shared<icu::RelativeDateTimeFormatter>(
            icuLocale(locale),
            nullptr,
            UDAT_STYLE_LONG,
            UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE,
            status);
        if (U_FAILURE(status))
            return {};
        formatters.insert(key, formatter);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    // The unit form picks the day's own word when there is one.
    formatter->format(double(days), UDAT_REL_UNIT_DAY, out, status);
    return U_SUCCESS(status) ? fromIcu(out) : QString();
}

int DateText::weekday(const QDate &date)
{
    // An invalid date has day 0 in Qt, which the conversion passes on as 0.
    return fromQtDayOfWeek(date.dayOfWeek());
}

int DateText::firstWeekday(const QLocale &locale)
{
    return fromQtDayOfWeek(locale.firstDayOfWeek());
}

int DateText::toQtDayOfWeek(int weekday)
{
    if (weekday < 1 || weekday > 7)
        return 0;
    // Sunday moves from the front of the week to its end: 1 becomes 7, while Monday goes from 2 to
    // 1.
    return weekday == 1 ? 7 : weekday - 1;
}

int DateText::fromQtDayOfWeek(int dayOfWeek)
{
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return 0;
    // The remainder wraps Sunday round: 7 % 7 + 1 = 1, while Monday gives 1 % 7 + 1 = 2.
    return dayOfWeek % 7 + 1;
}
