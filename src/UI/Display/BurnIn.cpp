#include "UI/Display/BurnIn.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

// The periods count from the start of 2001 (UTC), as the drift always has.
const QDateTime s_reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

int wave(double seconds, double period)
{
    // std::round takes halves away from zero.
    return int(std::round(BurnIn::Reach * std::sin(2 * std::numbers::pi * seconds / period)));
}

} // namespace

QPoint BurnIn::offset(const QDateTime &moment)
{
    const double t = double(s_reference.msecsTo(moment)) / 1000.0;
    return {wave(t, HorizontalPeriodSeconds), wave(t, VerticalPeriodSeconds)};
}
