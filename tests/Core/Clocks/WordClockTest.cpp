/*
 * Turns an hour and a minute into a word clock's sentence and into the ids of the words to light
 * on its grid. Minutes are rounded down to a step of five. Up to 34 the sentence counts from the
 * current hour, and from 35 on it counts towards the next one.
 */
#include "Core/Clocks/WordClock.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(WordClock, sentencesThroughTheHour)
{
    struct Case
    {
        int hour;
        int minute;
        const char *expected;
    };
    // 3:34 rounds down to 30 and stays HALF PAST; 3:59 rounds down to 55 and so reads FIVE MINUTES
    // TO FOUR. The hour wraps at twelve: 23:50 names TWELVE and 12:40 names ONE.
    const Case cases[] = {
        {3, 0, "IT IS THREE O'CLOCK"},
        {3, 4, "IT IS THREE O'CLOCK"},
        {3, 5, "IT IS FIVE MINUTES PAST THREE"},
        {3, 10, "IT IS TEN MINUTES PAST THREE"},
        {3, 15, "IT IS QUARTER PAST THREE"},
        {3, 20, "IT IS TWENTY MINUTES PAST THREE"},
        {3, 25, "IT IS TWENTY FIVE MINUTES PAST THREE"},
        {3, 30, "IT IS HALF PAST THREE"},
        {3, 34, "IT IS HALF PAST THREE"},
        {3, 35, "IT IS TWENTY FIVE MINUTES TO FOUR"},
        {3, 40, "IT IS TWENTY MINUTES TO FOUR"},
        {3, 45, "IT IS QUARTER TO FOUR"},
        {3, 50, "IT IS TEN MINUTES TO FOUR"},
        {3, 59, "IT IS FIVE MINUTES TO FOUR"},
        {11, 45, "IT IS QUARTER TO TWELVE"},
        {23, 50, "IT IS TEN MINUTES TO TWELVE"},
        {0, 0, "IT IS TWELVE O'CLOCK"},
        {12, 40, "IT IS TWENTY MINUTES TO ONE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(c.hour).arg(c.minute).toStdString());
        EXPECT_EQ(WordClock::sentence(c.hour, c.minute), c.expected);
    }
}

TEST(WordClock, litIds)
{
    EXPECT_EQ(WordClock::lit(3, 0), (QSet<QString>{"it", "is", "h3", "oclock"}));
    // Twenty-five has no id of its own, so m20 and m5 are lit together.
    EXPECT_EQ(WordClock::lit(3, 35),
              (QSet<QString>{"it", "is", "m20", "m5", "minutes", "to", "h4"}));
    EXPECT_EQ(WordClock::lit(23, 50), (QSet<QString>{"it", "is", "h12", "m10", "minutes", "to"}));

    QSet<QString> ids;
    for (const QList<WordClock::Entry> &row : WordClock::rows()) {
        for (const WordClock::Entry &entry : row)
            ids.insert(entry.id);
    }
    // Given a set, contains asks whether all of its ids are present. The hour stays 7, so the hour
    // words met here are those for 7 and 8.
    for (int minute = 0; minute < 60; ++minute)
        EXPECT_TRUE(ids.contains(WordClock::lit(7, minute))) << "every lit id is on the grid";
    EXPECT_EQ(WordClock::rows().size(), 8);
}
