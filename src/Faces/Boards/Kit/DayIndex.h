#pragma once

#include <QDate>

// The item of the day from a list of `count`, by the date's day number
// within its era (1 January of the year 1 is day 1): consecutive days give
// consecutive indexes, wrapping at `count`; 0 for an empty list or an
// invalid date.
int dayIndex(const QDate &date, int count);
