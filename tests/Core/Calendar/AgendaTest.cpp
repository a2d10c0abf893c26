/*
 * Checks how events and reminders become what an agenda shows: the next event, rows cut to a
 * limit, the wording of a start time, reminders due, and the days that have events. The functions
 * under test take the current time as an argument, so no clock is involved.
 */
#include "Core/Calendar/Agenda.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A fixed zone keeps midnight and the clock times the same wherever the tests run.
const QTimeZone Zone(QByteArray("Europe/Oslo"));

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Zone);
}

CalEvent event(const QString &title, QDateTime start, int minutes, bool allDay = false)
{
    return {title, start, start.addSecs(minutes * 60), allDay, std::nullopt};
}

// Flattens rows to short strings so that a case can state them in one list: events by title,
// headings in brackets, and the closing line as a plus sign with its count.
QStringList describe(const QList<Agenda::Row> &rows)
{
    QStringList out;
    for (const Agenda::Row &row : rows) {
        switch (row.kind) {
        case Agenda::Row::Kind::Event:
            out << row.event.title;
            break;
        case Agenda::Row::Kind::Header:
            out << u'[' + row.header + u']';
            break;
        case Agenda::Row::Kind::More:
            out << u'+' + QString::number(row.more);
            break;
        }
    }
    return out;
}

} // namespace

TEST(Agenda, NextIsTheEarliestTimedEventOfToday)
{
    const QDateTime now = at(5, 10);
    const QList<CalEvent> events = {
        event(u"soon"_qs, at(5, 10, 5), 30),
        event(u"holiday"_qs, at(5, 0), 24 * 60, true),
        event(u"under way"_qs, at(5, 9, 50), 70),
        event(u"over"_qs, at(5, 8), 60),
        event(u"tomorrow"_qs, at(6, 8), 60),
    };
    // The event under way started at 09:50 and runs to 11:00, so it comes before the one at 10:05.
    // The holiday starts earlier still but lasts all day, and the one from 08:00 ended at 09:00.
    EXPECT_EQ(Agenda::next(events, now)->title, u"under way"_qs);
    EXPECT_FALSE(Agenda::next({events.at(1), events.at(4)}, now));
}

TEST(Agenda, RowsCutWithAMoreLine)
{
    const QDateTime now = at(5, 8);
    const auto today = [&](int n) {
        QList<CalEvent> list;
        for (int i = 0; i < n; ++i)
            list << event(u"t"_qs + QString::number(i), at(5, 9 + i), 30);
        return list;
    };
    const auto tomorrow = [&](int n) {
        QList<CalEvent> list;
        for (int i = 0; i < n; ++i)
            list << event(u"m"_qs + QString::number(i), at(6, 9 + i), 30);
        return list;
    };
    struct Case
    {
        const char *name;
        QList<CalEvent> events;
        int limit;
        QStringList rows;
    };
    // The limit counts headings and the closing line as rows, while the closing line counts only
    // hidden events. With 3 + 2 events and a limit of 4, six rows would be needed, so three events
    // stay and "+2" takes the fourth. With 2 + 2 the third row would be a heading with nothing
    // under it; it goes, and three rows remain.
    const Case cases[] = {
        {"fits", today(2) + tomorrow(1), 7, {u"t0"_qs, u"t1"_qs, u"[Tomorrow]"_qs, u"m0"_qs}},
        {"3 + 2, limit 4", today(3) + tomorrow(2), 4, {u"t0"_qs, u"t1"_qs, u"t2"_qs, u"+2"_qs}},
        {"trailing heading dropped", today(2) + tomorrow(2), 4, {u"t0"_qs, u"t1"_qs, u"+2"_qs}},
        {"only tomorrow", tomorrow(3), 7, {u"[Tomorrow]"_qs, u"m0"_qs, u"m1"_qs, u"m2"_qs}},
        {"limit 1", today(2), 1, {u"+2"_qs}},
        {"empty", {}, 0, {}},
        {"day after is never counted",
         tomorrow(1) + QList<CalEvent>{event(u"later"_qs, at(7, 9), 30)},
         7,
         {u"[Tomorrow]"_qs, u"m0"_qs}},
        {"all-day first",
         QList<CalEvent>{event(u"t"_qs, at(5, 9), 30), event(u"a"_qs, at(5, 0), 1440, true)},
         7,
         {u"a"_qs, u"t"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Agenda::rows(c.events, now, std::nullopt, c.limit)), c.rows);
    }
}

TEST(Agenda, ExcludingLeavesOutOnlyOneOfIdenticalEvents)
{
    const QDateTime now = at(5, 8);
    const CalEvent busy = event(u"Busy"_qs, at(5, 9), 30);
    // The excluded event is matched by value, and both copies are equal. Removing every match
    // would hide a second, real appointment.
    const QList<Agenda::Row> rows = Agenda::rows({busy, busy}, now, busy, 7);
    EXPECT_EQ(describe(rows), QStringList{u"Busy"_qs});
}

TEST(Agenda, WhenWordsTheStart)
{
    // The locale is fixed because it decides how the clock time is written, here with 24 hours.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now = at(5, 10);
    struct Case
    {
        CalEvent event;
        const char *text;
    };
    // Minutes are rounded up, so 30 seconds read as "in 1 min". At 59 minutes and 30 seconds that
    // would make 60, and the wording changes to the clock time, 10:59, with its seconds cut off.
    const Case cases[] = {
        {event(u""_qs, at(5, 0), 1440, true), "All day"},
        {event(u""_qs, at(5, 9), 120), "now · until 11:00"},
        {event(u""_qs, now.addSecs(30), 30), "in 1 min"},
        {event(u""_qs, now.addSecs(59 * 60), 30), "in 59 min"},
        {event(u""_qs, now.addSecs(59 * 60 + 30), 30), "at 10:59"},
        {event(u""_qs, at(5, 11), 30), "at 11:00"},
        {event(u""_qs, at(6, 9), 30), "tomorrow at 09:00"},
        {event(u""_qs, at(8, 9), 30), "tomorrow at 09:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Agenda::when(c.event, now, locale), QString::fromUtf8(c.text));
    }
}

TEST(Agenda, DueKeepsOverdueAndDropsTomorrow)
{
    const QDateTime now = at(5, 10);
    // Listed out of order on purpose: the oldest comes last here and first in the result. The one
    // for today is dated 00:00, already ten hours past, and still counts as due.
    const QList<CalReminder> reminders = {
        {u"today"_qs, at(5, 0), false},
        {u"tomorrow"_qs, at(6, 9), true},
        {u"last week"_qs, at(1, 9), true},
    };
    const QList<CalReminder> due = Agenda::due(reminders, now);
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due.at(0).title, u"last week"_qs);
    EXPECT_EQ(due.at(1).title, u"today"_qs);
}

TEST(Agenda, DaysAndBusyDays)
{
    // Runs from 23:00 to 01:00, so it belongs to 5 March as well as to the day it starts on.
    const CalEvent overnight = event(u"overnight"_qs, at(4, 23), 120);
    // An event without length, exactly on midnight, must show on the day that begins there and not
    // on the one that ends there.
    const CalEvent midnight = event(u"zero"_qs, at(5, 0), 0);
    const CalEvent morning = event(u"morning"_qs, at(5, 8), 30);
    const CalEvent allDay = event(u"all day"_qs, at(5, 0), 1440, true);
    // The order is by start, which puts the overnight event first. The all-day event and the one
    // without length both start at 00:00, and there the all-day one goes ahead.
    const QList<CalEvent> day = Agenda::eventsOnDay({morning, allDay, overnight, midnight},
                                                    at(5, 12));
    ASSERT_EQ(day.size(), 4);
    EXPECT_EQ(day.at(0).title, u"overnight"_qs);
    EXPECT_EQ(day.at(1).title, u"all day"_qs);
    EXPECT_EQ(day.at(2).title, u"zero"_qs);
    EXPECT_TRUE(Agenda::eventsOnDay({midnight}, at(4, 12)).isEmpty());

    const QDateTime february(QDate(2024, 2, 10), QTime(12, 0), Zone);
    // From 22:00 on 28 February to 02:00 on the 29th: both days are marked, as day numbers within
    // the month, and the leap day must not be lost at the month's end.
    const CalEvent leap{u""_qs,
                        QDateTime(QDate(2024, 2, 28), QTime(22, 0), Zone),
                        QDateTime(QDate(2024, 2, 29), QTime(2, 0), Zone),
                        false,
                        std::nullopt};
    EXPECT_EQ(Agenda::busyDays(february, {leap}), (QSet<int>{28, 29}));
}
