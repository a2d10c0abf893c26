/*
 * Tells the time by lighting words in a fixed grid. The lighting step picks word ids from the hour
 * and minute, and the sentence is made by walking the grid and keeping the lit entries. Ids rather
 * than words link the two, because FIVE and TEN each appear twice, as minutes and as an hour.
 */
#include "Core/Clocks/WordClock.h"

#include <QStringList>

const QList<QList<WordClock::Entry>> &WordClock::rows()
{
    static const QList<QList<Entry>> grid = {
        {{"it", "IT"}, {"is", "IS"}, {"half", "HALF"}, {"m10", "TEN"}},
        {{"quarter", "QUARTER"}, {"m20", "TWENTY"}},
        {{"m5", "FIVE"}, {"minutes", "MINUTES"}, {"to", "TO"}},
        {{"past", "PAST"}, {"h1", "ONE"}, {"h3", "THREE"}},
        {{"h2", "TWO"}, {"h4", "FOUR"}, {"h5", "FIVE"}},
        {{"h6", "SIX"}, {"h7", "SEVEN"}, {"h8", "EIGHT"}},
        {{"h9", "NINE"}, {"h10", "TEN"}, {"h11", "ELEVEN"}},
        {{"h12", "TWELVE"}, {"oclock", "O'CLOCK"}},
    };
    return grid;
}

QSet<QString> WordClock::lit(int hour, int minute)
{
    QSet<QString> ids = {QStringLiteral("it"), QStringLiteral("is")};
    // From minute 35 the words count down to the next hour: 23:40 takes 24, which wraps to 0 and
    // lights h12.
    const bool past = minute < 35;
    // Positive remainder, so a negative hour still names a face hour.
    const int shown = ((past ? hour : hour + 1) % 12 + 12) % 12;
    ids.insert(QStringLiteral("h%1").arg(shown == 0 ? 12 : shown));
    if (minute < 5) {
        ids.insert(QStringLiteral("oclock"));
        return ids;
    }

    const int step = minute / 5;
    if (step == 3 || step == 9) {
        ids.insert(QStringLiteral("quarter"));
    } else if (step == 6) {
        ids.insert(QStringLiteral("half"));
    } else {
        // Minute 25 is step 5 and lights m20 and m5 together; minute 40 is step 8, so k is 4 and
        // lights m20 alone.
        const int k = past ? step : 12 - step;
        if (k == 1 || k == 5)
            ids.insert(QStringLiteral("m5"));
        if (k == 2)
            ids.insert(QStringLiteral("m10"));
        if (k == 4 || k == 5)
            ids.insert(QStringLiteral("m20"));
        ids.insert(QStringLiteral("minutes"));
    }
    ids.insert(past ? QStringLiteral("past") : QStringLiteral("to"));
    return ids;
}

QString WordClock::sentence(int hour, int minute)
{
    const QSet<QString> ids = lit(hour, minute);
    QStringList words;
    // The set has no order, so the grid supplies it. A new entry must sit where its word is
    // spoken.
    for (const QList<Entry> &row : rows()) {
        for (const Entry &entry : row) {
            if (ids.contains(entry.id))
                words.append(entry.word);
        }
    }
    return words.join(u' ');
}
