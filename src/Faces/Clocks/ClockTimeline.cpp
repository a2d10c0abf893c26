#include "Faces/Clocks/ClockTimeline.h"

#include "Core/Time/DateText.h"

#include <QDate>

ClockTimeline ClockTimeline::clockTimeline(bool seconds)
{
    return {seconds ? Period::Second : Period::Minute};
}

ClockTimeline ClockTimeline::handsTimeline(bool sweep, bool current)
{
    if (sweep && current)
        return {Period::Frame};
    return {current ? Period::Second : Period::Minute};
}

ClockTimeline ClockTimeline::everyMinute()
{
    return {Period::Minute};
}

Redraw ClockTimeline::redraw() const
{
    switch (period) {
    case Period::Frame:
        return Redraw::NextFrame;
    case Period::Second:
        return Redraw::NextSecond;
    case Period::Minute:
        return Redraw::NextMinute;
    }
    return Redraw::NextMinute;
}

QDateTime ClockTimeline::entry(const QDateTime &now) const
{
    if (period == Period::Frame || !now.isValid())
        return now;
    // Cut on the wall-clock fields rather than on the epoch, so the entries
    // count from the local start of the day in any zone.
    const QTime time = now.time();
    const qint64 past = time.msec() + (period == Period::Minute ? time.second() * 1000 : 0);
    return now.addMSecs(-past);
}

QString ClockTimeline::longDate(const QDate &date, const QLocale &locale)
{
    return DateText::date(date, locale, QStringLiteral("EEEEMMMMd"));
}
