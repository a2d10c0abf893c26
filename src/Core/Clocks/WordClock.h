#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The letter grid of the word clock and which of its words light up.
struct WordClock
{
    struct Entry
    {
        QString id;
        QString word;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // Eight rows, left to right.
    static const QList<QList<Entry>> &rows();
    // In five-minute steps; the minutes between are left to the views.
    static QSet<QString> lit(int hour, int minute);
    // The lit words in grid order, for the look's spoken description.
    static QString sentence(int hour, int minute);
};
