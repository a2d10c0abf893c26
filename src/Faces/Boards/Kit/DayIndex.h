#pragma once

#include <QDate>

// The item of the day from a list of `count`: consecutive days give
// consecutive indexes, wrapping at `count`; 0 for an empty list or an
// invalid date.
int dayIndex(const QDate &date, int count);
