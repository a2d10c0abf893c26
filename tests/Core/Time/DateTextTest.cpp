/*
 * Checks dates and times written in four languages against exact expected texts. DateText gets the
 * locale as an argument in each of these calls, so the results do not follow the machine's
 * settings, though they do depend on the locale data installed with ICU. The tables cover clock
 * times, names, date patterns, words for nearby days and weekday numbers. Invalid input has a
 * fixed answer too: an empty text, or 0 for a weekday.
 */
#include "Core/Time/DateText.h"
#include "Support/QtPrinters.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Chosen to differ in word order, abbreviations, padding and first day of the week, so a pattern
// fixed for one language fails in another.
const QLocale enUS(QLocale::English, QLocale::UnitedStates);
const QLocale deDE(QLocale::German, QLocale::Germany);
const QLocale frFR(QLocale::French, QLocale::France);
const QLocale jaJP(QLocale::Japanese, QLocale::Japan);

using Width = DateText::Width;
using Seconds = DateText::Seconds;

} // namespace

// ICU puts a narrow no-break space (U+202F) before the day period.
TEST(DateText, timeOfDayFollowsTheHourCycleItIsGiven)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        QTime time;
        // Overrides the locale's own habit in both directions: German can be asked for 12 hours
        // and English for 24.
        bool twentyFour;
        Seconds seconds;
        QString expected;
    };
    // The language still decides the details. Hour 0 is written as 12 on the 12-hour clock,
    // English pads 9 to 09 on the 24-hour clock and Japanese does not, and Japanese puts the day
    // period before the time.
    const Case cases[] = {
        {"en 12-hour afternoon", enUS, {15, 7, 9}, false, Seconds::Hidden, "3:07\u202FPM"},
        {"en 24-hour afternoon", enUS, {15, 7, 9}, true, Seconds::Hidden, "15:07"},
        {"en midnight is 12 AM", enUS, {0, 5, 9}, false, Seconds::Shown, "12:05:09\u202FAM"},
        {"en 24-hour pads the hour", enUS, {9, 5, 9}, true, Seconds::Shown, "09:05:09"},
        {"de 24-hour", deDE, {15, 7, 9}, true, Seconds::Hidden, "15:07"},
        {"de asked for 12 hours", deDE, {15, 7, 9}, false, Seconds::Hidden, "3:07\u202FPM"},
        {"fr 24-hour with seconds", frFR, {9, 5, 9}, true, Seconds::Shown, "09:05:09"},
        {"ja 12-hour puts the day period first", jaJP, {15, 7, 9}, false, Seconds::Hidden, "午後3:07"},
        {"ja 24-hour does not pad", jaJP, {9, 5, 9}, true, Seconds::Shown, "9:05:09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText::time(c.time, c.locale, c.twentyFour, c.seconds), c.expected);
    }
    // A default QTime is invalid and gives an empty text, not midnight.
    EXPECT_EQ(DateText::time(QTime(), enUS, true), "");
}

TEST(DateText, namesOfWeekdaysAndMonths)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        QString sundayFull;
        QString fridayShort;
        QString saturdayNarrow;
        QString marchFull;
        QString decemberShort;
    };
    const Case cases[] = {
        {"en_US", enUS, "Sunday", "Fri", "S", "March", "Dec"},
        {"de_DE", deDE, "Sonntag", "Fr", "S", "März", "Dez"},
        {"fr_FR", frFR, "dimanche", "ven.", "S", "mars", "déc."},
        {"ja_JP", jaJP, "日曜日", "金", "土", "3月", "12月"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Days are numbered from Sunday as 1 to Saturday as 7, so Friday is 6. Qt's own numbering
        // starts with Monday and would shift these names by one.
        EXPECT_EQ(DateText::weekdayName(1, c.locale, Width::Full), c.sundayFull);
        EXPECT_EQ(DateText::weekdayName(6, c.locale, Width::Short), c.fridayShort);
        EXPECT_EQ(DateText::weekdayName(7, c.locale, Width::Narrow), c.saturdayNarrow);
        EXPECT_EQ(DateText::monthName(3, c.locale, Width::Full), c.marchFull);
        EXPECT_EQ(DateText::monthName(12, c.locale, Width::Short), c.decemberShort);
    }
    // Numbers outside 1 to 7, or above 12 for months, give an empty text instead of wrapping round
    // to another name.
    EXPECT_EQ(DateText::weekdayName(0, enUS, Width::Full), "");
    EXPECT_EQ(DateText::weekdayName(8, enUS, Width::Full), "");
    EXPECT_EQ(DateText::monthName(13, enUS, Width::Full), "");
}

TEST(DateText, datesInTheLocalesPatterns)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        QString longDate;
        QString weekdayDayMonth;
        QString hourPattern;
    };
    const Case cases[] = {
        {"en_US", enUS, "March 1, 2024", "Friday, March 1", "h\u202Fa"},
        {"de_DE", deDE, "1. März 2024", "Freitag, 1. März", "HH 'Uhr'"},
        {"fr_FR", frFR, "1 mars 2024", "vendredi 1 mars", "HH 'h'"},
        {"ja_JP", jaJP, "2024年3月1日", "3月1日金曜日", "H時"},
    };
    // A Friday with a one-digit day, so both the weekday's name and a padded day number would show
    // up in the texts.
    const QDate day(2024, 3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText::longDate(day, c.locale), c.longDate);
        // The argument names the wanted fields, not their order. The locale arranges them and adds
        // its punctuation: English puts the weekday first and Japanese puts it last.
        EXPECT_EQ(DateText::date(day, c.locale, "EEEEdMMMM"), c.weekdayDayMonth);
        // "j" asks for the hour in the form the locale prefers. What comes back is a pattern, not
        // a time, so literal words such as 'Uhr' stay in quotes.
        EXPECT_EQ(DateText::bestPattern("j", c.locale), c.hourPattern);
    }
    EXPECT_EQ(DateText::longDate(QDate(), enUS), "");
}

TEST(DateText, relativeDayWordsWhereTheLanguageHasThem)
{
    struct Case
    {
        const char *name;
        QLocale locale;
        int offset;
        // Empty when the language has no word for that distance, which leaves the caller to choose
        // another form. Two days ahead has a word in German and Japanese but not in English.
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"en today", enUS, 0, "Today"},
        {"en tomorrow", enUS, 1, "Tomorrow"},
        {"en yesterday", enUS, -1, "Yesterday"},
        {"en has no word for two days on", enUS, 2, std::nullopt},
        {"de the day after tomorrow", deDE, 2, "Übermorgen"},
        {"de the day before yesterday", deDE, -2, "Vorgestern"},
        {"fr tomorrow", frFR, 1, "Demain"},
        {"ja the day after tomorrow", jaJP, 2, "明後日"},
        {"three days has no word", deDE, 3, std::nullopt},
    };
    // Close to the end of February in a leap year, so two days on is March 1, by way of February
    // 29. Comparing day numbers within the month would fail here.
    const QDate today(2024, 2, 28);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText::relativeDay(today.addDays(c.offset), today, c.locale), c.expected);
    }
}

TEST(DateText, weekdaysCountFromSunday)
{
    struct Case
    {
        const char *name;
        QDate date;
        int weekday;
    };
    const Case cases[] = {
        {"Sunday is 1", QDate(2024, 3, 3), 1},
        {"Monday is 2", QDate(2024, 3, 4), 2},
        {"Saturday is 7", QDate(2024, 3, 9), 7},
        {"no date has no weekday", QDate(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateText::weekday(c.date), c.weekday);
        // Converts to Qt's numbering, where Monday is 1 and Sunday is 7: 1 becomes 7, 2 becomes 1,
        // and 7 becomes 6. The 0 of a missing date stays 0, which is also what an invalid QDate
        // returns.
        EXPECT_EQ(DateText::toQtDayOfWeek(c.weekday), c.date.dayOfWeek());
    }
    // Uses the same numbering from Sunday, so weeks start on Sunday in the United States and on
    // Monday in Germany.
    EXPECT_EQ(DateText::firstWeekday(enUS), 1);
    EXPECT_EQ(DateText::firstWeekday(deDE), 2);
}
