#pragma once

#include <QString>

// A span of time in its two largest units, whole and truncated:
// "45 m", "3 h 25 m", "2 d 5 h".
struct DurationText
{
    static QString compact(double seconds);
};
