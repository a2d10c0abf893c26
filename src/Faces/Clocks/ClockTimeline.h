#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QLocale>

#include <chrono>

class QDate;

// How often a clock redraws and which moment each redraw shows. Entries fall
// on whole seconds or minutes of the local day, so a clock that redraws once
// a minute shows the minute's first second, never a stale time.
struct ClockTimeline
{
    enum class Period { Frame, Second, Minute };

    // A sweeping hand needs no more than this.
    static constexpr std::chrono::milliseconds FrameInterval{33};

    Period period = Period::Minute;

    // The digital looks: every second while they tick, else every minute.
    static ClockTimeline clockTimeline(bool seconds);
    // The dials: frames while a sweeping hand is on screen, every second
    // while current, else every minute.
    static ClockTimeline handsTimeline(bool sweep, bool current);
    static ClockTimeline everyMinute();

    Redraw redraw() const;
    // The entry on screen at `now`: the moment itself for frames, else the
    // moment cut back to its whole second or minute in its own zone.
    QDateTime entry(const QDateTime &now) const;

    // Weekday, month and day in the locale's order, without the year.
    static QString longDate(const QDate &date, const QLocale &locale = QLocale());

    friend bool operator==(const ClockTimeline &, const ClockTimeline &) = default;
};
