/*
 * Puts a time into loose words: minutes go to the nearest five, and the lead says whether the real
 * time is exact, a little after or a little before.
 */
#include "Core/Clocks/WordTime.h"

#include <gtest/gtest.h>

TEST(WordTime, roundsToFiveMinutesAndSaysHowExact)
{
    struct Case
    {
        int hour;
        int minute;
        const char *lead;
        const char *middle;
        const char *words;
    };
    // 14:32 rounds down to 30, hence "just after"; 14:33 rounds up to 35, hence "nearly", and now
    // counts towards three. 14:58 rounds up to the full hour, so the middle is empty and the hour
    // moves on to "three o'clock".
    const Case cases[] = {
        {14, 0, "It's", "", "two o'clock"},
        {14, 2, "It's just after", "", "two o'clock"},
        {14, 3, "It's nearly", "five past", "two"},
        {14, 13, "It's nearly", "quarter past", "two"},
        {14, 32, "It's just after", "half past", "two"},
        {14, 33, "It's nearly", "twenty-five to", "three"},
        {14, 47, "It's just after", "quarter to", "three"},
        {14, 57, "It's just after", "five to", "three"},
        {14, 58, "It's nearly", "", "three o'clock"},
        {23, 58, "It's nearly", "", "twelve o'clock"},
        {9, 0, "It's", "", "nine o'clock"},
        {9, 59, "It's nearly", "", "ten o'clock"},
        {23, 33, "It's nearly", "twenty-five to", "twelve"},
        {0, 10, "It's", "ten past", "twelve"},
        {12, 22, "It's just after", "twenty past", "twelve"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        const WordTime words = WordTime::phrase(c.hour, c.minute);
        EXPECT_EQ(words.lead, QString::fromUtf8(c.lead));
        EXPECT_EQ(words.middle, QString::fromUtf8(c.middle));
        EXPECT_EQ(words.hour, QString::fromUtf8(c.words));
    }
}
