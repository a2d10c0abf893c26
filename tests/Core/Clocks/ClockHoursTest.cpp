/*
 * Checks the choice between 12-hour and 24-hour display. An explicit setting decides by itself,
 * while Auto goes by the locale, whose short time format is printed when an expectation fails.
 */
#include "Core/Clocks/ClockHours.h"
#include "Support/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(ClockHours, autoFollowsTheLocalesTimeFormat)
{
    struct Case
    {
        const char *locale;
        bool expected;
    };
    const Case cases[] = {
        {"en_US", false},
        {"de_DE", true},
        {"en_GB", true},
        {"ja_JP", true},
        {"ko_KR", false},
        {"fr_FR", true},
        // The POSIX locale, as with LANG unset.
        {"C", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(twentyFour(ClockHours::Auto, locale), c.expected)
            << locale.timeFormat(QLocale::ShortFormat).toStdString();
    }
}

TEST(ClockHours, dayPeriodCountsOnlyOutsideQuotes)
{
    struct Case
    {
        const char *pattern;
        bool expected;
    };
    // Quoted text is literal, so the letter a in 'at' is no day period. A doubled quote stands for
    // one quote character and leaves the quoting state as it was, so the a in "H'' a" still
    // counts.
    const Case cases[] = {
        {"h:mm a", true},
        {"a h", true},
        {"HH", false},
        {"H'a'", false},
        {"H 'at' mm", false},
        {"H'' a", true},
        {"'o''clock' h a", true},
        {"h:mm AP", true},
        {"HH:mm:ss", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(hasDayPeriod(QString::fromUtf8(c.pattern)), c.expected);
    }
}

TEST(ClockHours, explicitChoiceBeatsTheLocale)
{
    EXPECT_FALSE(twentyFour(ClockHours::Twelve, QLocale("de_DE")));
    EXPECT_TRUE(twentyFour(ClockHours::TwentyFour, QLocale("en_US")));
    // An unknown stored name gives no value instead of a default, leaving the fallback to the
    // caller.
    EXPECT_EQ(clockHoursFromStoredName("twentyFour"), ClockHours::TwentyFour);
    EXPECT_EQ(clockHoursFromStoredName("24"), std::nullopt);
}
