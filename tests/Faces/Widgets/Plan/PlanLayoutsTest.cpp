/*
 * Checks the plain functions that turn a list of calendar events into what the planning cards
 * show: upcoming events, month grid, week columns and agenda lines. One shared week of events and
 * one fixed moment feed most of the tests, so the expected lists can be compared with each other.
 * The agenda is built in two steps, first all lines with their day headers, then a cut to the row
 * budget. Sizes are given with a unit of 100, so 320 means 3.2 units.
 */
#include "Faces/Widgets/Plan/PlanLayouts.h"

#include <gtest/gtest.h>

using namespace PlanLayouts;

namespace {

// A fixed locale keeps the 24-hour times and English day names the same on every machine.
const QLocale uk(QLocale::English, QLocale::UnitedKingdom);

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

CalEvent event(const char *title, QDateTime start, QDateTime end, bool allDay = false)
{
    return {QString::fromUtf8(title), start, end, allDay, std::nullopt};
}

// Tuesday 5 to Monday 11 March 2024, now Tuesday 10:00.
const QDateTime now = at(5, 10);
// The list is out of order on purpose of the sorting checks, and tests pick out entries by index:
// 1 is the holiday, 2 the review, 3 the night shift. Add new events at the end and adjust the
// counts below.
const QList<CalEvent> week = {
    event("Standup", at(5, 9, 30), at(5, 10, 15)),
    event("Holiday", at(5, 0), at(6, 0), true),
    event("Review", at(5, 14), at(5, 15)),
    event("Night shift", at(4, 22), at(5, 2)),
    event("Lunch", at(5, 12), at(5, 13)),
    event("Dentist", at(6, 9), at(6, 10)),
    event("Trip", at(7, 8), at(9, 20)),
    event("Call", at(8, 16), at(8, 17)),
    event("Gym", at(11, 7), at(11, 8)),
};

QStringList titles(const QList<CalEvent> &events)
{
    QStringList result;
    for (const CalEvent &e : events)
        result << e.title;
    return result;
}

// Headers get a "# " in front, so that a day and an event title cannot be confused in a
// comparison.
QStringList texts(const QList<Line> &lines)
{
    QStringList result;
    for (const Line &line : lines)
        result << (line.kind == Line::Kind::Day ? u"# "_qs + line.day : line.event.title);
    return result;
}

} // namespace

TEST(PlanLayouts, UpNextKeepsTimedEventsNotOverByStart)
{
    // The standup began at 09:30 but runs until 10:15, so it stays. The night shift ended at 02:00
    // and the holiday lasts all day, so both drop out. Lunch moves ahead of the review, which
    // proves the sort by start.
    EXPECT_EQ(titles(coming(week, now)),
              (QStringList{u"Standup"_qs,
                           u"Lunch"_qs,
                           u"Review"_qs,
                           u"Dentist"_qs,
                           u"Trip"_qs,
                           u"Call"_qs,
                           u"Gym"_qs}));
    // Only all-day or ended events: nothing comes.
    EXPECT_TRUE(coming({week[1], week[3]}, now).isEmpty());
}

TEST(PlanLayouts, UpNextWhenAndDetail)
{
    struct Case
    {
        qint64 secondsAhead;
        const char *text;
    };
    // Minutes are rounded up: 30 s gives 1, and 3570 s, which is 59.5 minutes, gives 60. From a
    // full hour on, the start time takes over.
    const Case cases[] = {
        {-900, "Now"},
        {0, "Now"},
        {30, "in 1 min"},
        {3570, "in 60 min"},
        {3600, "11:00"},
        {86400 - 3600, "09:00"}, // tomorrow: the time alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upNextWhen(now.addSecs(c.secondsAhead), now, uk), QString::fromUtf8(c.text));
    }
    CalEvent e = event("Standup", at(5, 9), at(5, 10, 30));
    EXPECT_EQ(upNextDetail(e, now, uk), u"09:00–10:30"_qs);
    e.location = u"Room 4"_qs;
    EXPECT_EQ(upNextDetail(e, now, uk), u"09:00–10:30 · Room 4"_qs);
    // A location that is set but empty still counts as present, unlike nullopt, so the separator
    // is written.
    e.location = QString();
    EXPECT_EQ(upNextDetail(e, now, uk), u"09:00–10:30 · "_qs);
    EXPECT_EQ(upNextRowTime(e, now, uk), u"Now"_qs);
}

TEST(PlanLayouts, RowBudgets)
{
    struct Case
    {
        qreal h;
        int upNext;
        int agenda;
    };
    // Up next may end up with no rows at all, while the agenda keeps at least one, even at height
    // zero.
    const Case cases[] = {
        {200, 7, 12},
        {100, 3, 5},
        {10, 0, 1},
        {0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(upNextRows(c.h, 100), c.upNext);
        EXPECT_EQ(agendaBudget(c.h, 100), c.agenda);
    }
}

TEST(PlanLayouts, MonthGridAndDots)
{
    // March 2024 starts on a Friday; February 2026 on a Sunday with 28 days.
    const QList<QList<int>> sundays = monthWeeks(QDate(2024, 3, 5), 1);
    // From Sunday, 5 blanks and 31 days make 36 cells and so a sixth row. From Monday, 4 blanks
    // and 31 days make exactly 35, which is five rows.
    ASSERT_EQ(sundays.size(), 6);
    EXPECT_EQ(sundays.first(), (QList<int>{0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(sundays.last(), (QList<int>{31, 0, 0, 0, 0, 0, 0}));
    const QList<QList<int>> mondays = monthWeeks(QDate(2024, 3, 5), 2);
    EXPECT_EQ(mondays.first(), (QList<int>{0, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(mondays.size(), 5);
    const QList<QList<int>> february = monthWeeks(QDate(2026, 2, 1), 1);
    // Four full weeks with no blank cells, so no empty row may be added before or after.
    ASSERT_EQ(february.size(), 4);
    EXPECT_EQ(february.first().first(), 1);

    const QSet<int> busy = {5, 6, 20};
    // Zero stands for a blank cell of the grid and is tested before the comparison with today
    // could call it past.
    EXPECT_EQ(dot(0, 5, busy), Dot::Blank);
    EXPECT_EQ(dot(5, 5, busy), Dot::Today); // today wins over busy
    EXPECT_EQ(dot(6, 5, busy), Dot::Busy);
    EXPECT_EQ(dot(3, 5, busy), Dot::Past);
    EXPECT_EQ(dot(9, 5, busy), Dot::Ahead);

    // The month goes beside the list on a wide, low card; more height or less than two units of
    // width rules it out.
    EXPECT_TRUE(monthBeside(400, 120, 100));
    EXPECT_FALSE(monthBeside(400, 200, 100));
    EXPECT_FALSE(monthBeside(190, 120, 100));
}

TEST(PlanLayouts, WeekAheadSpansAndCounts)
{
    struct Case
    {
        qreal w;
        qreal h;
        int span;
        int count;
    };
    // Over 7 days: all but the night shift, which ended at 02:00. Over 5 days
    // (to Sunday 10th) the gym on Monday is out; over 2 days only today and
    // tomorrow.
    const Case cases[] = {
        {350, 120, 7, 8},
        {250, 120, 5, 7},
        {180, 120, 2, 5},
        {400, 200, 5, 7},
        {320, 120, 5, 7}, // 3.2 u exactly is not very wide
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        // Width alone does not decide: 400 wide would be very wide, but a height of 200 keeps it
        // at five days.
        const int span = weekSpan(c.w, c.h, 100);
        EXPECT_EQ(span, c.span);
        EXPECT_EQ(weekCount(week, now, span), c.count);
    }
    const QDateTime today = at(5, 0);
    EXPECT_EQ(weekChipTime(week[1], today, uk), u"All day"_qs);
    // The night shift began on the 4th, before the midnight passed in, so its start time would
    // mislead here.
    EXPECT_EQ(weekChipTime(week[3], today, uk), u"Continues"_qs);
    EXPECT_EQ(weekChipTime(week[2], today, uk), u"14:00"_qs);
    EXPECT_EQ(weekDayName(QDate(2024, 3, 5), 0, uk), u"Today"_qs);
    EXPECT_EQ(weekDayName(QDate(2024, 3, 6), 1, uk), u"Wed"_qs);
}

TEST(PlanLayouts, AgendaGroupsUnderDays)
{
    const QList<Line> lines = agendaLines(week, now, uk);
    // All-day events lead their day. The trip runs from the 7th to the 9th but is listed just
    // once, under its first day, and days without events get no header.
    EXPECT_EQ(texts(lines),
              (QStringList{u"# Today"_qs,
                           u"Holiday"_qs,
                           u"Standup"_qs,
                           u"Lunch"_qs,
                           u"Review"_qs,
                           u"# Tomorrow"_qs,
                           u"Dentist"_qs,
                           u"# Thursday, 7 Mar"_qs,
                           u"Trip"_qs,
                           u"# Friday, 8 Mar"_qs,
                           u"Call"_qs,
                           u"# Monday, 11 Mar"_qs,
                           u"Gym"_qs}));
    // An event under way since yesterday belongs to today, with its own start.
    const QDateTime early = at(5, 1);
    const QList<Line> night = agendaLines(week, early, uk);
    // Stops the test before the fixed indexes below could run past a short list.
    ASSERT_GE(night.size(), 3);
    EXPECT_EQ(night[0].day, u"Today"_qs);
    EXPECT_EQ(night[1].event.title, u"Night shift"_qs);
    EXPECT_EQ(agendaTime(night[1].event, early, uk), u"22:00"_qs);
    EXPECT_EQ(agendaTime(week[1], early, uk), u"All day"_qs);
}

TEST(PlanLayouts, AgendaNeverEndsOnAHeaderNorHidesComingEvents)
{
    const QList<Line> lines = agendaLines(week, now, uk);
    struct Case
    {
        int budget;
        int shown;
        const char *last;
    };
    // Headers use up budget too: "Today" and its four events take 5 lines, and the dentist needs 7
    // because of the header before it. With a budget of 1 the header gives way to the event. The
    // full list is 5 headers and 8 events, 13 lines.
    const Case cases[] = {
        {5, 5, "Review"},
        {6, 5, "Review"}, // the sixth would be the "Tomorrow" header
        {7, 7, "Dentist"},
        {1, 1, "Holiday"}, // a mini card still shows the first event
        {100, 13, "Gym"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.budget);
        const QList<Line> shown = agendaShown(lines, c.budget);
        ASSERT_EQ(shown.size(), c.shown);
        EXPECT_EQ(shown.last().event.title, QString::fromUtf8(c.last));
    }
    EXPECT_TRUE(agendaShown({}, 1).isEmpty());
    // The night shift is over by now, so not even a lone "Today" header is left.
    EXPECT_TRUE(agendaShown(agendaLines({week[3]}, now, uk), 5).isEmpty());
}
