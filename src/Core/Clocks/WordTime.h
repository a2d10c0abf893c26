#pragma once

#include <QString>

class QDateTime;

// The time told in words, rounded to five minutes, with a lead that says how
// exact the words are. Read in the moment's own zone.
struct WordTime
{
    QString lead;
    QString middle; // empty on the hour
    QString hour;

    static WordTime phrase(const QDateTime &moment);
    static WordTime phrase(int hour, int minute);

    friend bool operator==(const WordTime &, const WordTime &) = default;
};
