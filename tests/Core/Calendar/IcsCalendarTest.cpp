/*
 * Turns small pieces of iCalendar text into events and reminders and compares them with the values
 * expected for one fixed three-week window. Builder functions join CRLF-terminated property lines
 * into events, time zones and whole calendars, and IcsCalendar::parse reads the result together
 * with the window bounds and the start of the next day. Expected times are given either in UTC or
 * on the machine's local clock, depending on whether the text carries a usable zone. Several cases
 * feed in rules or zones whose expansion would be endless or enormous, and expect them to be
 * dropped rather than walked.
 */
#include "Core/Calendar/IcsCalendar.h"

#include "Support/HangGuard.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The year is fixed to 2024, a leap year in which 25 March is a Monday; the weekday arithmetic in
// the tests relies on it.
QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC);
}

// Puts the body after a Berlin zone, so that events can use TZID=Europe/Berlin. Its clocks change
// on the last Sundays of March and October, which in 2024 puts the spring change on 31 March,
// inside the test window. The body must end in a line break, since END:VCALENDAR is appended
// directly.
QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
           "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
           "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
           "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\n"
           + body + "END:VCALENDAR\r\n";
}

// Every property needs its own CRLF, the last one included, or END:VEVENT would run into the line
// before it.
QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

// Keeps the order of the input, so callers can check the first and last match by position.
QList<CalEvent> titled(const QList<CalEvent> &events, const QString &title)
{
    QList<CalEvent> out;
    for (const CalEvent &e : events)
        if (e.title == title)
            out.append(e);
    return out;
}

// "first,first+1,...,last", for BY lists.
QByteArray numbers(int first, int last)
{
    // Both ends are included: numbers(0, 3) gives "0,1,2,3". A last below first gives an empty
    // list.
    QByteArrayList list;
    for (int n = first; n <= last; ++n)
        list.append(QByteArray::number(n));
    return list.join(',');
}

// Every minute of the year, spelled without a minutely frequency.
const QByteArray DailyEveryMinute = "FREQ=DAILY;BYHOUR=" + numbers(0, 23)
                                    + ";BYMINUTE=" + numbers(0, 59);
// The month and day lists name every possible date and so exclude nothing, which leaves the same
// 1440 occurrences a day as the daily spelling.
const QByteArray YearlyEveryMinute = "FREQ=YEARLY;BYMONTH=" + numbers(1, 12)
                                     + ";BYMONTHDAY=" + numbers(1, 31) + ";BYHOUR=" + numbers(0, 23)
                                     + ";BYMINUTE=" + numbers(0, 59);

// The window is 21 days long, and the expected counts below are built on that. It is half open for
// start times: a quarter-hourly rule yields an occurrence at From but none at To.
const QDateTime From = utc(3, 25, 0);
const QDateTime To = utc(4, 15, 0);
// Passed as the cut-off for reminders, which makes 25 March the current day in these tests.
const QDateTime Tomorrow = utc(3, 26, 0);

} // namespace

TEST(IcsCalendar, ExpandsRecurrencesAcrossAClockChange)
{
    // The weekly rule alone would give 25 March, 1 April and 8 April, as 09:00 on 15 April lies
    // past To. Entries that share the UID and carry a RECURRENCE-ID stand in for the occurrence at
    // that original time, so one disappears, one moves and two remain.
    const QByteArray text = calendar(
        event("UID:standup\r\nSUMMARY:Standup\r\nLOCATION:Room 4\r\n"
              "DTSTART;TZID=Europe/Berlin:20240318T090000\r\nDTEND;TZID=Europe/"
              "Berlin:20240318T091500\r\n"
              "RRULE:FREQ=WEEKLY\r\n")
        // The 1 April meeting is cancelled, the 8 April one moved to 10:00.
        + event("UID:standup\r\nRECURRENCE-ID;TZID=Europe/"
                "Berlin:20240401T090000\r\nSTATUS:CANCELLED\r\n"
                "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20240401T090000\r\n"
                "DTEND;TZID=Europe/Berlin:20240401T091500\r\n")
        + event("UID:standup\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240408T090000\r\n"
                "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20240408T100000\r\n"
                "DTEND;TZID=Europe/Berlin:20240408T101500\r\n")
        + event("UID:gone\r\nSUMMARY:Gone\r\nSTATUS:CANCELLED\r\nDTSTART:20240326T100000Z\r\n"
                "DTEND:20240326T110000Z\r\n")
        + event("UID:trip\r\nSUMMARY:Trip\r\nDTSTART;VALUE=DATE:20240326\r\nDTEND;VALUE=DATE:"
                "20240328\r\n"));
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    const QList<CalEvent> standups = titled(contents.events, u"Standup"_qs);
    ASSERT_EQ(standups.size(), 2);
    EXPECT_EQ(standups.at(0).start, utc(3, 25, 8)); // 09:00 CET
    EXPECT_EQ(standups.at(0).end, utc(3, 25, 8, 15));
    EXPECT_EQ(standups.at(0).location, u"Room 4"_qs);
    // 10:00 at UTC+2 is 08:00 UTC, the same UTC hour as 09:00 was before the clock change. If the
    // replacement were ignored, this start would be 07:00 UTC.
    EXPECT_EQ(standups.at(1).start, utc(4, 8, 8)); // moved to 10:00 CEST
    EXPECT_TRUE(titled(contents.events, u"Gone"_qs).isEmpty());
    const QList<CalEvent> trip = titled(contents.events, u"Trip"_qs);
    ASSERT_EQ(trip.size(), 1);
    EXPECT_TRUE(trip.first().allDay);
    // A date without a time starts at midnight on the local clock, not in UTC. DTEND names the
    // first day after the event, so the trip covers 26 and 27 March.
    EXPECT_EQ(trip.first().start, QDate(2024, 3, 26).startOfDay());
    EXPECT_EQ(trip.first().end, QDate(2024, 3, 28).startOfDay());
    EXPECT_FALSE(trip.first().location);
}

TEST(IcsCalendar, EndlessAndHostileRulesStayBounded)
{
    struct Case
    {
        const char *name;
        QByteArray lines;
        // Starts that fall inside the window, not over the whole life of the rule.
        int occurrences;
    };
    // A zero stands either for a rule that matches no time, such as 30 February or minute 7 in
    // steps of 15 from minute 0, or for one that is given up as too costly. The quarter hours
    // since 1900 are expected in full, 21 * 24 * 4 = 2016, because only about 4.4 million of their
    // two billion repetitions have passed by 2024.
    const Case cases[] = {
        {"a daily rule without end",
         "DTSTART:20200101T070000Z\r\nDTEND:20200101T073000Z\r\nRRULE:FREQ=DAILY\r\n",
         21},
        {"every second", "DTSTART:20200101T070000Z\r\nRRULE:FREQ=SECONDLY\r\n", 0},
        {"every quarter hour since 1900, two billion times",
         "DTSTART:19000101T000000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=15;COUNT=2000000000\r\n",
         21 * 24 * 4},
        {"a quarter-hourly rule whose minute never comes",
         "DTSTART:20240101T000000Z\r\nRRULE:FREQ=MINUTELY;INTERVAL=15;BYMINUTE=7\r\n",
         0},
        {"an hourly rule whose day never comes",
         "DTSTART:20240101T000000Z\r\nRRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30\r\n",
         0},
        {"a yearly rule whose day never comes",
         "DTSTART:20240101T000000Z\r\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\n",
         0},
        {"hours of every day since 1900, two billion times, are given up",
         "DTSTART:19000101T000000Z\r\nRRULE:FREQ=DAILY;BYHOUR=0,6,12,18;COUNT=2000000000\r\n",
         0},
        {"every minute as a daily rule",
         "DTSTART:20240101T000000Z\r\nRRULE:" + DailyEveryMinute + "\r\n",
         0},
        {"every minute as a yearly rule",
         "DTSTART:20240101T000000Z\r\nRRULE:" + YearlyEveryMinute + "\r\n",
         0},
        {"quarter hours of one hour a day are an event",
         "DTSTART:20240101T090000Z\r\nRRULE:FREQ=DAILY;BYHOUR=9;BYMINUTE=0,15,30,45\r\n",
         21 * 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = calendar(event("UID:x\r\nSUMMARY:X\r\n" + c.lines));
        EXPECT_EQ(IcsCalendar::parse(text, From, To, Tomorrow).events.size(), c.occurrences);
    }
}

TEST(IcsCalendar, RulesWalkedFromNearTheWindowKeepTheirCountsAndExceptions)
{
    // The 10000th quarter hour after the start falls on 25 March at 12:00 UTC.
    const QDateTime origin(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    // 900 seconds are a quarter hour, and the 1 is added because DTSTART is itself the first
    // occurrence. That makes 45374 days * 96 + 48 + 1 = 4355953, so the count runs out exactly at
    // noon inside the window.
    const qint64 count = origin.secsTo(utc(3, 25, 12)) / 900 + 1;
    // These series all begin before the window, and each ends by COUNT or UNTIL. Skipping ahead to
    // the window must still account for the occurrences passed over, or the series would end too
    // late.
    const QByteArray text = calendar(
        event("UID:q\r\nSUMMARY:Quarter\r\nDTSTART:19000101T000000Z\r\n"
              "RRULE:FREQ=MINUTELY;INTERVAL=15;COUNT="
              + QByteArray::number(count) + "\r\n")
        + event("UID:d\r\nSUMMARY:Daily\r\nDTSTART:20240301T070000Z\r\n"
                "RRULE:FREQ=DAILY;INTERVAL=2;COUNT=15\r\nEXDATE:20240327T070000Z\r\n"
                "RDATE:20240410T070000Z\r\n")
        + event("UID:w\r\nSUMMARY:Weekly\r\nDTSTART:20240101T070000Z\r\n"
                "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240403T235959Z\r\n")
        + event("UID:n\r\nSUMMARY:Numbered\r\nDTSTART:20240304T070000Z\r\n"
                "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=8\r\n"));
    const QList<CalEvent> events = IcsCalendar::parse(text, From, To, Tomorrow).events;

    const QList<CalEvent> quarters = titled(events, u"Quarter"_qs);
    // Both midnight and noon are included, hence the extra one: 49 starts.
    ASSERT_EQ(quarters.size(), 12 * 4 + 1);
    EXPECT_EQ(quarters.first().start, utc(3, 25, 0));
    EXPECT_EQ(quarters.last().start, utc(3, 25, 12));

    // 1, 3, ... 29 March: 25 and 29 in the window, 27 excluded; 10 April added.
    QList<QDateTime> daily;
    for (const CalEvent &e : titled(events, u"Daily"_qs))
        daily.append(e.start);
    // The excluded 27 March still uses up one of the 15 repetitions. If it did not, the series
    // would run on to 31 March.
    EXPECT_EQ(daily, (QList<QDateTime>{utc(3, 25, 7), utc(3, 29, 7), utc(4, 10, 7)}));

    // Mondays and Wednesdays up to 3 April: 25 and 27 March, 1 and 3 April.
    EXPECT_EQ(titled(events, u"Weekly"_qs).size(), 4);
    // The eighth from Monday 4 March is Wednesday 27 March: 25 and 27 are left.
    const QList<CalEvent> numbered = titled(events, u"Numbered"_qs);
    ASSERT_EQ(numbered.size(), 2);
    EXPECT_EQ(numbered.last().start, utc(3, 27, 7));
}

namespace {

// The offset is the same in every observance built here, so a zone made of them stands at UTC+2
// once its first change has passed. The extra lines must bring their own line breaks.
QByteArray observance(const QByteArray &start, const QByteArray &more)
{
    return "BEGIN:STANDARD\r\nDTSTART:" + start + "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
           + more + "END:STANDARD\r\n";
}

QByteArray ruled(const QByteArray &rule)
{
    return observance("19000101T000000", "RRULE:" + rule + "\r\n");
}

// Observances of one rule each; the rules of one zone are judged together.
QByteArray manyYearly(int count)
{
    // Days stop at 28 so that each date exists in every month, February included. Each rule adds
    // one change a year, so the count is also the number of changes a year.
    QByteArray zone;
    for (int i = 0; i < count; ++i)
        zone += observance("16010101T030000",
                           "RRULE:FREQ=YEARLY;BYMONTH=" + QByteArray::number(i % 12 + 1)
                               + ";BYMONTHDAY=" + QByteArray::number(i % 28 + 1) + "\r\n");
    return zone;
}

QByteArray listed(int observances, int datesEach)
{
    // Dates are 1 June of the years 1700 to 1999 and start over after 300 of them. With datesEach
    // at 0 an observance has only its DTSTART.
    QByteArray zone;
    for (int i = 0; i < observances; ++i) {
        QByteArray dates;
        for (int d = 0; d < datesEach; ++d)
            dates += "RDATE:" + QByteArray::number(1700 + (i * datesEach + d) % 300)
                     + "0601T000000\r\n";
        zone += observance("17000101T000000", dates);
    }
    return zone;
}

} // namespace

TEST(IcsCalendar, AZoneWhoseOffsetsChangeFasterThanDailyIsRefused)
{
    // Expanding such a zone never ends, or takes minutes and memory.
    const HangGuard guard(std::chrono::seconds(30));
    // The Sunday rule is silent on six days out of seven, yet its 24 changes each Sunday average
    // more than three a day. 367 yearly rules together give more changes than even a leap year has
    // days.
    const QByteArrayList zones = {ruled("FREQ=SECONDLY"),
                                  ruled("FREQ=MINUTELY"),
                                  ruled("FREQ=HOURLY"),
                                  ruled(DailyEveryMinute),
                                  ruled(YearlyEveryMinute),
                                  ruled("FREQ=YEARLY;BYDAY=SU;BYHOUR=" + numbers(0, 23)),
                                  // Each rule yearly, thousands of them.
                                  manyYearly(4000),
                                  manyYearly(367),
                                  // More observances, or more listed changes, than any
                                  // real zone's whole history.
                                  listed(1001, 0),
                                  listed(100, 101)};
    for (const QByteArray &zone : zones) {
        // Some of these zones run to many thousands of characters, so only the beginning labels a
        // failure.
        SCOPED_TRACE(zone.left(200).toStdString());
        // Assembled by hand because calendar() would add the Berlin zone as well. The event and
        // the task both refer to the zone under test.
        const QByteArray text
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Restless\r\n" + zone
              + "END:VTIMEZONE\r\n"
              + event("UID:r\r\nSUMMARY:Restless\r\nDTSTART;TZID=Restless:20240326T090000\r\n")
              + "BEGIN:VTODO\r\nUID:t\r\nSUMMARY:Task\r\nDUE;TZID=Restless:20240325T090000\r\n"
                "END:VTODO\r\nEND:VCALENDAR\r\n";
        const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
        // Read on the local clock, as a time without a zone.
        ASSERT_EQ(contents.events.size(), 1);
        // Refusing the zone does not drop what refers to it: the event and the task keep their
        // written 09:00. A QDateTime built without a time specification is local time.
        EXPECT_EQ(contents.events.first().start, QDateTime(QDate(2024, 3, 26), QTime(9, 0)));
        ASSERT_EQ(contents.reminders.size(), 1);
        EXPECT_EQ(contents.reminders.first().due, QDateTime(QDate(2024, 3, 25), QTime(9, 0)));
    }
}

// A zone written out with its whole history, hundreds of observances and a
// rule for each period, is a zone like any other.
TEST(IcsCalendar, AZoneWithItsWholeHistoryIsKept)
{
    const HangGuard guard(std::chrono::seconds(30));
    // 320 observances, far more than an ordinary zone has, but the dates are one a year and the
    // rules add only 20 changes a year.
    const QByteArray zone = listed(300, 1) + manyYearly(20);
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Long\r\n"
                            + zone + "END:VTIMEZONE\r\n"
                            + event(
                                "UID:l\r\nSUMMARY:Long\r\nDTSTART;TZID=Long:20240326T090000\r\n")
                            + "END:VCALENDAR\r\n";
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    ASSERT_EQ(contents.events.size(), 1);
    // 09:00 at the zone's UTC+2 is 07:00 UTC, which shows that the offset was applied.
    EXPECT_EQ(contents.events.first().start, utc(3, 26, 7));
}

TEST(IcsCalendar, TasksDueByTodayThatAreNotDone)
{
    // One task for each way of being kept or left out: due today by date alone, due before the
    // window opens, completed, due after Tomorrow, and without a due date.
    const QByteArray text = calendar(
        "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Today\r\nDUE;VALUE=DATE:20240325\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Overdue\r\nDUE:20240318T090000Z\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:c\r\nSUMMARY:Done\r\nDUE:20240318T090000Z\r\nSTATUS:COMPLETED\r\nEND:"
        "VTODO\r\n"
        "BEGIN:VTODO\r\nUID:d\r\nSUMMARY:Later\r\nDUE:20240326T090000Z\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:e\r\nSUMMARY:Whenever\r\nEND:VTODO\r\n");
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    ASSERT_EQ(contents.reminders.size(), 2);
    // The task for today comes first although the other was due a week earlier, so reminders are
    // not sorted by ascending due time. A due date without a time becomes local midnight.
    EXPECT_EQ(contents.reminders.at(0),
              (CalReminder{u"Today"_qs, QDate(2024, 3, 25).startOfDay(), false}));
    EXPECT_EQ(contents.reminders.at(1), (CalReminder{u"Overdue"_qs, utc(3, 18, 9), true}));
}

TEST(IcsCalendar, BrokenFilesAreSkipped)
{
    // These range from no calendar at all to a well-formed event with an unknown frequency and a
    // negative count.
    const QByteArray inputs[] = {
        "",
        "garbage",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:notadate\r\nSUMMARY:x\r\n",
        calendar(event("UID:x\r\nSUMMARY:No start\r\n")),
        calendar(event("UID:x\r\nDTSTART:20240326T100000Z\r\nRRULE:FREQ=NOPE;COUNT=-1\r\n")),
        QByteArray(100000, 'A'),
    };
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.left(40).toStdString());
        const IcsCalendar::Contents contents = IcsCalendar::parse(input, From, To, Tomorrow);
        // The event with the bad rule has a valid start in the window, so it may be kept once or
        // dropped; either passes. What matters is that parse returns and does not repeat it.
        EXPECT_LE(contents.events.size(), 1);
    }
}

TEST(IcsCalendar, AnEventTheUserDeclinedIsLeftOut)
{
    const QByteArray times = "DTSTART:20240326T100000Z\r\nDTEND:20240326T110000Z\r\n";
    const QByteArray text = calendar(
        event("UID:a\r\nSUMMARY:Declined\r\n" + times
              + "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.org\r\n"
                "ATTENDEE;CN=Me;PARTSTAT=DECLINED:MAILTO:Me@Example.org\r\n")
        + event("UID:b\r\nSUMMARY:Accepted\r\n" + times
                + "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.org\r\n")
        // Only the first entry that is the user counts.
        + event("UID:c\r\nSUMMARY:Twice\r\n" + times
                + "ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.org\r\n"
                  "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.org\r\n")
        + event("UID:d\r\nSUMMARY:Others declined\r\n" + times
                + "ATTENDEE;PARTSTAT=DECLINED:mailto:boss@example.org\r\n")
        + event("UID:e\r\nSUMMARY:No attendees\r\n" + times));
    QStringList kept;
    for (const CalEvent &e :
         IcsCalendar::parse(text, From, To, Tomorrow, {u"me@example.org"_qs}).events)
        kept.append(e.title);
    // All five events share the same times, so only the attendee entries decide. Someone else
    // declining does not remove an event, and neither does having no attendees.
    EXPECT_EQ(kept,
              QStringList({u"Accepted"_qs, u"Twice"_qs, u"Others declined"_qs, u"No attendees"_qs}));
    // Without the user's address no attendee is known to be the user.
    EXPECT_EQ(IcsCalendar::parse(text, From, To, Tomorrow).events.size(), 5);
}

TEST(IcsCalendar, TheUserAddressComesFromAMailIdentity)
{
    // Name and Address belong to the section they stand in, so the reader has to get past [Data
    // Source] first.
    EXPECT_EQ(IcsCalendar::identityAddress("[Data Source]\nDisplayName=Work\n\n"
                                           "[Mail Identity]\nName=Me\nAddress=me@example.org\n"),
              u"me@example.org"_qs);
    // The same key under another section must not be taken for the user. QString() compares equal
    // to an empty string, so a null and an empty result both pass.
    EXPECT_EQ(IcsCalendar::identityAddress("[Calendar]\nAddress=not-an-identity@example.org\n"),
              QString());
    EXPECT_EQ(IcsCalendar::identityAddress(""), QString());
}
